// The layer's own control classes, which the dialog manager creates from templates.
#pragma once

// Registers "Button", "Static" and "Edit"; calling it again does nothing.
void RegisterControlClasses();
