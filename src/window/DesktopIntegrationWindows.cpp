/*
 * Both calls do nothing here, and m_parts stays null.
 */
#include "window/DesktopIntegration.h"

// Defined though empty: unique_ptr's destructor needs a complete type.
struct DesktopIntegration::Parts {};

DesktopIntegration::DesktopIntegration(Application&) {}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::prepare(TMain&) {}

void DesktopIntegration::start() {}
