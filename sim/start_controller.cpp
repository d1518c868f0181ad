#include "start_controller.h"

namespace tamrel {

StartController::StartController(StartServices services) : m_s(std::move(services)) {}

void StartController::onStartClick() {}

} // namespace tamrel
