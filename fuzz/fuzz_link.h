// The fuzz entry of the link library, shared by the libFuzzer build and the
// corpus replay of the ordinary test suite.
#ifndef ZVO_FUZZ_LINK_H
#define ZVO_FUZZ_LINK_H

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#endif
