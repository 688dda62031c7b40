#pragma once

// Enters every module and box class of the application under its qualified name. Static
// self-registration would be dropped by the linker, so the list is explicit.
void ZQRegisterApplicationClasses();
