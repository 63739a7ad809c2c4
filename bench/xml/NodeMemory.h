#pragma once

// Heap kept by a loaded tree, this system's model against pugixml's, over
// the same documents: a catalogue and a document of many small elements.
// Prints the bytes each keeps and the ratio (goal: at most 4).
void reportNodeMemory();
