#pragma once

// Prepares the heap for a large run: it grows once, by a large step, and asks the
// system for transparent huge pages on it. A file of 100,000 strains takes some
// hundred megabytes in millions of small pieces, and on virtual machines the first
// touch of every 4 KiB page is costly; huge pages cut those touches 512-fold.
// Does nothing where the C library or the system offers no such control.
void reserveHeapForLargeRuns();
