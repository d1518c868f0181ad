#pragma once
// placeholder, replaced by the Qt services
