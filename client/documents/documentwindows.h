#pragma once

namespace zq::documents
{

// Registers every window class of the documents (document windows, registers, pickers that the
// menu opens) with the window registry, so the menu and the navigator can open them.
void registerDocumentWindows();

} // namespace zq::documents
