// Whether the DLL is still in use: COM asks DllCanUnloadNow before it unloads an in-process
// server, which must then hold no object that a program may still call, and no lock.
#pragma once

// Each object of ours (decoders, frames, references to the class factories) counts from its
// creation to its last Release.
void ModuleObjectCreated();
void ModuleObjectDestroyed();

// IClassFactory::LockServer.
void LockModule(bool lock);

bool ModuleInUse();
