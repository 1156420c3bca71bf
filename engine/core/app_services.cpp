/*
 * Stores the process's unowned services pointer; null until SetAppServices runs.
 */
#include "engine/core/app_services.h"

namespace {
AppServices* g_appServices = nullptr;
}

AppServices* GetAppServices() { return g_appServices; }

void SetAppServices(AppServices* services) { g_appServices = services; }
