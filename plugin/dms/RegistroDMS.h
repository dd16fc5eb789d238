#pragma once
// Registers the transaction forms of every document system that has one with
// the main form's transaction factory. Called once when the module loads.
void RegistrarFormasDMS();
