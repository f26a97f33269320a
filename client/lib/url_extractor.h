// Finds the web address under a clicked character of one display row.
#ifndef TOVIC_URL_EXTRACTOR_H
#define TOVIC_URL_EXTRACTOR_H

#include "util.h"

// Looks for an address containing text[position]. On success appends it to
// url (passed empty), sets *first and *last to the indices of its first and
// last character in text and returns 1. Otherwise returns 0, leaves *first and
// *last unchanged, and url may hold a rejected candidate.
int extract_url(Buffer& url, const char* text, int position, int* first, int* last);

#endif
