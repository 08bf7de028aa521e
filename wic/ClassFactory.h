// The class objects that DllGetClassObject hands out: one for each decoder, each making decoders
// of its format.
#pragma once

#include <windows.h>

// The class object of the decoder with this CLSID, as the interface asked for;
// CLASS_E_CLASSNOTAVAILABLE for a CLSID that is not ours.
HRESULT GetClassObject(REFCLSID decoder, REFIID iid, void** object);
