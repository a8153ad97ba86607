#include "client/documents/documentwindows.h"

#include "client/data/windowregistry.h"

namespace zq::documents
{

void registerDocumentWindows() {}

} // namespace zq::documents
