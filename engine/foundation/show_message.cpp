/*
 * Sends user messages to an installed dialog, falling back to the main console. The dialog hook is
 * held atomically, so installing and reading it take no lock.
 */
#include "engine/foundation/show_message.h"

#include <atomic>

#include "engine/foundation/console.h"

namespace {
std::atomic<ShowMessageDialog> s_Dialog{nullptr};
}

void ShowMessage_SetDialog(ShowMessageDialog dialog) { s_Dialog.store(dialog); }

void ShowMessage(const char* text) {
    if (text == nullptr) text = "";
    ShowMessageDialog dialog = s_Dialog.load();
    // A dialog that answers false is treated like no dialog: the text goes to the console.
    if (dialog != nullptr && dialog(text)) return;
    MainConsole->Output("ShowMessage: %s\n", text);
}

void StringToFont() { ShowMessage("StringToFont() not implemented yet"); }
