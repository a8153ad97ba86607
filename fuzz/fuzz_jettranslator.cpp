// Feeds arbitrary text (UTF-8, invalid sequences included) through the Jet-dialect translator
// that every client statement passes. Every outcome must be a translation or a clean refusal
// (StorageError); a translation must be the same when asked again (the second answer comes
// from the cache). Anything else is a finding.
#include "server/storage/jettranslator.h"
#include "server/storage/storageerror.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString first;
    try {
        first = zq::storage::translateJet(text);
    } catch (const zq::storage::StorageError &) {
        return 0;
    }
    if (zq::storage::translateJet(text) != first)
        std::abort();
    return 0;
}
