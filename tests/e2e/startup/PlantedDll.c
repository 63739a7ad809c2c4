/* A DLL that stands for one planted beside a downloaded setup. */
__declspec(dllexport) int plantedDllMarker(void) { return 42; }
