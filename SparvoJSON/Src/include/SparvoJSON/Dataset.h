// Packed datasets: a ".dsetBin" blob of linked records, made usable in place by adding
// its load address to each link word that its ".relinkBin" list names.
//
// Links stay 32-bit words, exactly as the files lay them out: a relocated word holds the
// low 32 bits of the blob's address plus the offset it was stored with (wrapping, as on a
// 32-bit device). On a 64-bit host such a word is not an address, so readers follow links
// relative to the blob with DatasetLinkOffset / DatasetFollowLink; on a 32-bit device both
// reduce to the stored address.
#pragma once
#include <SparvoJSON/DatasetFileUtils.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <boost/shared_array.hpp>
#include <cstdint>
#include <string>
#include <vector>

// Loads the blob and relocates it; an empty array (holding null) when either file is
// missing, empty, misnamed, unreadable, or names a link that does not lie inside the blob.
SPARVOJSON_API boost::shared_array<unsigned char> LoadDataset(const std::string& blobPath,
                                                              const std::string& relinkPath);

// Adds the base address (its low 32 bits) to the little-endian 32-bit word at base + offset,
// for each offset in order. The caller guarantees that each word lies inside the blob.
SPARVOJSON_API void OffsetsToPtrs(unsigned char* base, const std::vector<unsigned long>& offsets);

// The blob offset that a relocated link word refers to.
SPARVOJSON_API uint32_t DatasetLinkOffset(const unsigned char* blob, uint32_t link);
// The place that the relocated link word stored at `field` (inside the blob) refers to.
SPARVOJSON_API unsigned char* DatasetFollowLink(unsigned char* blob, const unsigned char* field);
