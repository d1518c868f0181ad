#include "qt_printing.h"
