/*
 * Draws and runs the runner's dialog boxes with core Xlib calls in the window's dialog window. One
 * process-wide DialogBox holds up to kDialogMaxWidgets widgets. Each Show function calls BeginShow
 * to reset the layout and size, adds labels, fields and buttons, then calls FinishShow, which maps
 * the window (or answers at once through the test hook) and may enter the modal loop. Events reach
 * DialogBox_HandleEvent through the window hooks and only change focus or mark widgets dirty;
 * DialogBox_Update blinks the caret and redraws dirty widgets once per pass. Closing unmaps the
 * window and then calls the stored callback with the button value.
 */
#include "engine/platform/dialog_box.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/show_message.h"
#include "engine/platform/modal_dialog.h"
#include "engine/platform/window.h"

namespace {
// The one dialog that the hooks and builtins drive. ResetDialog and Init overwrite it in place, so
// the pointer from DialogBox_Main stays the same across Create and Destroy.
DialogBox g_DialogBox;
// FinishShow enters this only for modal shows; while it is null, a modal dialog returns to its
// caller straight away.
DialogModalLoop g_ModalLoop = nullptr;
// Kept apart from the value so that a set answer of zero can be told from no answer, since zero is
// itself a button value.
bool g_TestAnswerSet = false;
int32_t g_TestAnswer = 0;
}  // namespace

void DialogBox_SetModalLoop(DialogModalLoop loop) { g_ModalLoop = loop; }

DialogBox* DialogBox_Main() { return &g_DialogBox; }

namespace {

// Fixed appearance; every position assumes a 9-pixel character cell.
constexpr int32_t kCell = 9;
// Colours are pixel values handed straight to XSetForeground.
constexpr unsigned long kBackground = 0xE0E0E0;
constexpr unsigned long kButtonFill = 0xC0C0C0;
constexpr unsigned long kButtonPressedFill = 0xDD4814;
constexpr unsigned long kButtonHoverBorder = 0x000040;
constexpr unsigned long kFieldFill = 0xFFFFFF;
constexpr unsigned long kFieldFocusBorder = 0x000080;
constexpr unsigned long kBlack = 0x000000;
constexpr unsigned long kWhite = 0xFFFFFF;
// The number of update passes between caret toggles while the dialog has focus.
constexpr int32_t kBlinkPasses = 15;
// The length of the asterisk string in DrawWidget; masked drawing is clamped to it, so it never
// reads past that string.
constexpr int32_t kMaskedMax = 511;

// The header keeps the display, GC and font as void*; these cast them back to their X types.
Display* Dpy(const DialogBox* d) { return static_cast<Display*>(d->display); }
GC Gc(const DialogBox* d) { return static_cast<GC>(d->gc); }
XFontStruct* FontOf(const DialogBox* d) { return static_cast<XFontStruct*>(d->font); }

// The dialog belongs to the window that exists now (the window may have been
// destroyed, and another made, since the dialog was created).
bool Usable(const DialogBox* d) {
    // Comparing both the display and the dialog handle with the live window catches a window that
    // was recreated on the same display.
    return d->display != nullptr && d->display == Window_Display() && d->window != 0 &&
           d->window == Window_DialogHandle();
}

// Zero metrics when there is no font keep the layout arithmetic defined after Init failed to load
// one.
int32_t Ascent(const DialogBox* d) { return FontOf(d) ? FontOf(d)->ascent : 0; }
int32_t Descent(const DialogBox* d) { return FontOf(d) ? FontOf(d)->descent : 0; }

// Pixel width measured with the loaded font; zero when there is no font, when text is null, or
// when the length is not positive.
int32_t TextWidth(const DialogBox* d, const char* text, int32_t length) {
    if (!FontOf(d) || !text || length <= 0) return 0;
    return XTextWidth(FontOf(d), text, length);
}

// Equal minimum and maximum size hints ask the window manager to keep the dialog at this size. The
// hints are freed once they have been sent.
void SetFixedSize(DialogBox* d, int32_t w, int32_t h) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = w;
    hints->min_height = hints->max_height = h;
    XSetWMNormalHints(Dpy(d), d->window, hints);
    XFree(hints);
}

// Edges are inclusive: a widget at x=20 with width 100 takes clicks from 20 through 120.
bool Inside(const DialogWidget& w, int x, int y) {
    return x >= w.x && x <= w.x + w.width && y >= w.y && y <= w.y + w.height;
}

// The first match in creation order wins. Labels can match too, so callers check the widget's
// kind.
DialogWidget* WidgetAt(DialogBox* d, int x, int y) {
    for (int32_t i = 0; i < d->widgetCount; ++i) {
        if (Inside(d->widgets[i], x, y)) return &d->widgets[i];
    }
    return nullptr;
}

int32_t FieldLength(const DialogWidget* w) { return w->text ? static_cast<int32_t>(std::strlen(w->text)) : 0; }
// The character cells inside the 4-pixel margins: a 440-pixel field gives (440-8)/9 = 48 columns.
int32_t VisibleColumns(const DialogWidget* w) { return (w->width - 8) / kCell; }

// The caret's column counts from the field's scroll. For example, caretIndex 50 and scroll 2 put
// it at f->x + 4 + 9*48. Hiding paints the line white, the field fill, instead of redrawing the
// field.
void DrawCaret(DialogBox* d, bool shown) {
    DialogWidget* f = d->focused;
    if (!f) return;
    int32_t x = f->x + 4 + kCell * (d->caretIndex - f->scroll);
    XSetForeground(Dpy(d), Gc(d), shown ? kBlack : kWhite);
    XDrawLine(Dpy(d), d->window, Gc(d), x, f->y + 2, x, f->y + 27);
}

void DrawLabel(DialogBox* d, const DialogWidget& w) {
    const char* text = w.text ? w.text : "";
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // Centred labels wrap to the dialog width less 40; other labels wrap to the space right of x
    // less a 20-pixel margin. A label at x=20 in a 480-wide box gets (480-20-20)/9 = 48 columns.
    const int32_t columns = w.centred ? (d->width - 40) / kCell : (d->width - 20 - w.x) / kCell;
    XSetForeground(Dpy(d), Gc(d), kBlack);
    auto lines = DialogLabel_BreakLines(text, columns);
    // Text that fits on one unbroken line is drawn whole and centred on its measured width.
    // Otherwise each line is centred on n cells, and y steps down by ascent plus descent.
    if (lines.size() == 1 && lines[0].second == length) {
        int32_t x = w.x;
        // With a dialog 480 wide and a label 200 wide, x = 240-100 = 140, and it is never less
        // than 20.
        if (w.centred) x = std::max(20, static_cast<int32_t>(d->width * 0.5 - w.width / 2));
        XDrawString(Dpy(d), d->window, Gc(d), x, w.y, text, length);
        return;
    }
    int32_t y = w.y;
    for (const auto& [start, n] : lines) {
        int32_t x = w.centred ? static_cast<int32_t>((d->width - kCell * n) * 0.5) : w.x;
        // A zero-length line, such as the one from text that starts with a line break, still moves
        // y down.
        if (n > 0) XDrawString(Dpy(d), d->window, Gc(d), x, y, text + start, n);
        y += Ascent(d) + Descent(d);
    }
}

void DrawWidget(DialogBox* d, DialogWidget& w) {
    Display* dpy = Dpy(d);
    GC gc = Gc(d);
    // Centres the text vertically: a 40-pixel button with an ascent of 12 puts the baseline at y +
    // 26.
    const int32_t baseline = w.y + (w.height + Ascent(d)) / 2;
    switch (w.kind) {
        case kDialogButton: {
            XSetForeground(dpy, gc, w.pressed ? kButtonPressedFill : kButtonFill);
            XFillRectangle(dpy, d->window, gc, w.x, w.y, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height));
            XSetForeground(dpy, gc, w.hover ? kButtonHoverBorder : kBlack);
            XDrawRectangle(dpy, d->window, gc, w.x, w.y, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height));
            const char* text = w.text ? w.text : "";
            const int32_t n = static_cast<int32_t>(std::strlen(text));
            XSetForeground(dpy, gc, kBlack);
            XDrawString(dpy, d->window, gc, w.x + (w.width - TextWidth(d, text, n)) / 2, baseline, text, n);
            break;
        }
        case kDialogTextField: {
            XSetForeground(dpy, gc, kFieldFill);
            XFillRectangle(dpy, d->window, gc, w.x, w.y, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height));
            // On a text field, hover means that it has the keyboard focus, shown by the focus
            // border colour.
            XSetForeground(dpy, gc, w.hover ? kFieldFocusBorder : kBlack);
            XDrawRectangle(dpy, d->window, gc, w.x, w.y, static_cast<unsigned>(w.width), static_cast<unsigned>(w.height));
            const int32_t length = FieldLength(&w);
            // Draws only the characters from scroll onward that fit. n is zero or less when scroll
            // is at or past the end, and then nothing is drawn.
            int32_t n = std::min(VisibleColumns(&w), length - w.scroll);
            XSetForeground(dpy, gc, kBlack);
            if (w.masked) {
                // Masked fields draw one asterisk per visible character and never the buffer's
                // contents.
                static const std::string stars(kMaskedMax, '*');
                n = std::min(n, kMaskedMax);
                if (n > 0) XDrawString(dpy, d->window, gc, w.x + 4, baseline, stars.c_str(), n);
            } else if (n > 0 && w.scroll >= 0) {
                XDrawString(dpy, d->window, gc, w.x + 4, baseline, w.text + w.scroll, n);
            }
            break;
        }
        case kDialogLabel:
            DrawLabel(d, w);
            break;
        default:
            break;
    }
    // Cleared whatever the kind, so RedrawDirty never comes back to a widget it cannot draw.
    w.dirty = 0;
}

void DrawAll(DialogBox* d) {
    // Clearing first removes old content; this runs on the last Expose of a batch.
    XClearWindow(Dpy(d), d->window);
    for (int32_t i = 0; i < d->widgetCount; ++i) DrawWidget(d, d->widgets[i]);
}

void RedrawDirty(DialogBox* d) {
    for (int32_t i = 0; i < d->widgetCount; ++i) {
        if (d->widgets[i].dirty) DrawWidget(d, d->widgets[i]);
    }
}

DialogWidget* AddWidget(DialogBox* d, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Once every slot is used, further widgets are dropped and callers get null.
    if (d->widgetCount >= kDialogMaxWidgets) return nullptr;
    DialogWidget& widget = d->widgets[d->widgetCount++];
    // Clears the flags, scroll and ownText that a previous layout left in this slot.
    widget = DialogWidget{};
    widget.kind = kind;
    widget.x = x;
    widget.y = y;
    widget.width = w;
    widget.height = h;
    // A layout that replaces an open dialog has no Expose to draw it.
    widget.dirty = 1;
    return &widget;
}

void AddButton(DialogBox* d, int32_t x, int32_t y, const char* text, int32_t value) {
    // Buttons are a fixed 100x40. The Show functions subtract 50 from a point to centre a button
    // on it.
    DialogWidget* w = AddWidget(d, kDialogButton, x, y, 100, 40);
    if (!w) return;
    w->ownText = text;
    // text points into ownText's buffer, so ownText must not change while the widget is shown.
    w->text = w->ownText.data();
    w->value = value;
}

void AddLabel(DialogBox* d, int32_t x, int32_t y, const char* text, bool centred) {
    // The height is the ascent because a label's y is its first baseline.
    DialogWidget* w = AddWidget(d, kDialogLabel, x, y, 0, Ascent(d));
    if (!w) return;
    // The label keeps its own copy: a dialog may outlive the caller's text
    // when the modal pump returns before it is answered.
    w->ownText = text ? text : "";
    w->text = w->ownText.data();
    w->width = TextWidth(d, w->text, static_cast<int32_t>(w->ownText.size()));
    w->centred = centred ? 1 : 0;
}

void AddField(DialogBox* d, int32_t x, int32_t y, int32_t width, char* buffer, bool masked) {
    // Fields are 30 pixels high and edit the caller's buffer in place. The first field added takes
    // focus, with the caret after its text and scroll set to show the end: 60 characters in a
    // 48-column field scroll to 12.
    DialogWidget* w = AddWidget(d, kDialogTextField, x, y, width, 30);
    if (!w) return;
    w->text = buffer;
    w->masked = masked ? 1 : 0;
    if (d->focused == nullptr) {
        d->focused = w;
        w->hover = 1;
        d->caretIndex = FieldLength(w);
        w->scroll = std::max(0, d->caretIndex - VisibleColumns(w));
    }
}

// Without a window only a dialog the test hook answers goes on: it is laid
// out without touching X and answered by FinishShow.
bool BeginShow(DialogBox* d, int32_t w, int32_t h) {
    const bool usable = Usable(d);
    int32_t answer = 0;
    // With no usable window and no test answer, nothing is laid out and the callback is never
    // called.
    if (!usable && !DialogBox_TestAnswer(&answer)) return false;
    // Clears the old layout only if a dialog is already showing. The new widgets are all dirty, so
    // the next update draws them.
    if (usable && d->active) XClearWindow(Dpy(d), d->window);
    d->widgetCount = 0;
    d->caretIndex = 0;
    d->focused = nullptr;
    // The size is recorded even without a window so layout uses it. Hints and a resize are sent
    // only when the size changes.
    if (w != d->width || h != d->height) {
        d->width = w;
        d->height = h;
        if (usable) {
            SetFixedSize(d, w, h);
            XResizeWindow(Dpy(d), d->window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        }
    }
    return true;
}

void FinishShow(DialogBox* d, const char* title, DialogCallback callback, bool modal) {
    // The callback and title are stored before the test-answer check, so an immediate Close calls
    // back just as a pressed button would.
    d->callback = callback;
    d->active = 1;
    d->title = title ? title : "";
    int32_t answer = 0;
    if (DialogBox_TestAnswer(&answer)) {
        // The first widget is the label in every Show function here, so the log line shows the
        // dialog's text.
        MainConsole->Output("Dialog %s answered %d: %s\n", d->title.c_str(), answer,
                            d->widgetCount > 0 && d->widgets[0].text ? d->widgets[0].text : "");
        DialogBox_Close(d, answer);
        return;
    }
    // XStringListToTextProperty takes a non-const char**, so the title's mutable data is passed.
    // The property's value is freed after use.
    char* list[1] = {d->title.data()};
    XTextProperty prop;
    if (XStringListToTextProperty(list, 1, &prop)) {
        XSetWMName(Dpy(d), d->window, &prop);
        XFree(prop.value);
    }
    XMapRaised(Dpy(d), d->window);
    XFlush(Dpy(d));
    // Without a loop, or for a non-modal show, the caller returns while the dialog is still open
    // and gets the answer only through the callback.
    if (modal && g_ModalLoop) g_ModalLoop();
}

// Edits happen only at the end of the focused field's buffer. Every handler puts the caret after
// the last character, and there is no cursor movement.
void OnKey(DialogBox* d, XKeyEvent* key) {
    DialogWidget* f = d->focused;
    if (!f || !f->text) return;
    // XLookupString writes at most 10 bytes, so the eleventh byte keeps text terminated.
    char text[11] = {0};
    KeySym sym = 0;
    int n = XLookupString(key, text, 10, &sym, nullptr);
    int32_t length = FieldLength(f);
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xFF80 && sym <= 0xFFB9)) {
        // Input that would go past kDialogFieldLimit characters is dropped whole, which is why
        // buffers need kDialogFieldLimit + 1 bytes.
        if (n > 0 && length + n <= kDialogFieldLimit) {
            std::memcpy(f->text + length, text, static_cast<size_t>(n));
            f->text[length + n] = '\0';
        }
    } else if (sym == 0xFF08 || sym == 0xFFFF) {
        if (length > 0) f->text[length - 1] = '\0';
    }
    d->caretIndex = FieldLength(f);
    // Keeps the end of the text visible after every key.
    f->scroll = std::max(0, d->caretIndex - VisibleColumns(f));
    f->dirty = 1;
}

void OnButtonPress(DialogBox* d, int x, int y) {
    DialogWidget* w = WidgetAt(d, x, y);
    if (!w) return;
    if (w->kind == kDialogButton) {
        // A press only arms a button; the answer comes on release over that same button.
        if (!w->pressed) {
            w->pressed = 1;
            w->dirty = 1;
        }
    } else if (w->kind == kDialogTextField && w != d->focused) {
        if (d->focused) {
            d->focused->hover = 0;
            d->focused->dirty = 1;
            // The old caret is erased now, while focused and caretIndex still describe the old
            // field.
            d->caretShown = 0;
            DrawCaret(d, false);
        }
        d->focused = w;
        w->hover = 1;
        w->dirty = 1;
        d->caretIndex = FieldLength(w);
    }
}

void OnButtonRelease(DialogBox* d, int x, int y) {
    DialogWidget* w = WidgetAt(d, x, y);
    // OnMotion un-presses a button when the pointer leaves it, so releasing elsewhere after
    // dragging off does not answer.
    if (!w || w->kind != kDialogButton || !w->pressed) return;
    w->pressed = 0;
    w->dirty = 1;
    DialogBox_Close(d, w->value);
}

void OnMotion(DialogBox* d, int x, int y) {
    for (int32_t i = 0; i < d->widgetCount; ++i) {
        DialogWidget& w = d->widgets[i];
        if (w.kind != kDialogButton) continue;
        const uint8_t inside = Inside(w, x, y) ? 1 : 0;
        if (inside != w.hover) {
            w.hover = inside;
            w.dirty = 1;
        }
        if (!inside && w.pressed) {
            w.pressed = 0;
            w.dirty = 1;
        }
    }
}

// Mirrors the window's focus into the focused field's border. The immediate Update hides the caret
// as soon as focus goes.
void OnFocus(DialogBox* d, bool in) {
    d->hasFocus = in ? 1 : 0;
    if (d->focused && d->focused->hover != d->hasFocus) {
        d->focused->hover = d->hasFocus;
        d->focused->dirty = 1;
    }
    DialogBox_Update(d);
}

// Registered by DialogBox_Create. Events and updates reach the dialog only while it is shown on
// the live window.
bool HookActive() { return g_DialogBox.active && Usable(&g_DialogBox); }
void HookEvent(void* xevent) { DialogBox_HandleEvent(&g_DialogBox, xevent); }
void HookUpdate() { DialogBox_Update(&g_DialogBox); }
const DialogHooks kHooks = {HookActive, HookEvent, HookUpdate};

// Goes back to the default state without freeing X resources; Destroy frees the GC and font first
// while they are still usable.
void ResetDialog(DialogBox* d) {
    for (DialogWidget& w : d->widgets) w = DialogWidget{};
    d->display = nullptr;
    d->window = 0;
    d->gc = nullptr;
    d->font = nullptr;
    d->widgetCount = 0;
    d->callback = nullptr;
    d->focused = nullptr;
    d->caretIndex = 0;
    d->caretShown = 0;
    d->blinkCounter = 0;
    d->hasFocus = 0;
    d->active = 0;
    d->width = 480;
    d->height = 240;
    d->title.clear();
}

}  // namespace

// A line break ends a line, and the whole run of \r and \n after it is skipped. A full line that
// doesn't end the text is cut after the last space, comma or period in it, else at columns. For
// "hello world foo" with 8 columns this gives (0,6), (6,6), (12,3).
std::vector<std::pair<int32_t, int32_t>> DialogLabel_BreakLines(const char* text, int32_t columns) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    if (!text) text = "";
    if (columns < 1) columns = 1;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    if (length <= columns && std::strpbrk(text, "\r\n") == nullptr) {
        lines.emplace_back(0, length);
        return lines;
    }
    int32_t pos = 0;
    while (pos < length) {
        const int32_t n = std::min(columns, length - pos);
        int32_t lineEnd = -1;
        // Looks at n+1 characters, so a break right after a full line ends that line instead of
        // adding an empty one.
        for (int32_t i = 0; i <= n && pos + i < length; ++i) {
            if (isBreak(text[pos + i])) {
                lineEnd = i;
                break;
            }
        }
        if (lineEnd >= 0) {
            lines.emplace_back(pos, lineEnd);
            pos += lineEnd;
            while (pos < length && isBreak(text[pos])) ++pos;
            continue;
        }
        int32_t take = n;
        // Only a full line that does not end the text looks for a place to cut.
        if (n == columns && pos + n < length) {
            for (int32_t i = n - 1; i >= 0; --i) {
                const char c = text[pos + i];
                if (c == ' ' || c == ',' || c == '.') {
                    take = i + 1;
                    break;
                }
            }
        }
        lines.emplace_back(pos, take);
        pos += take;
    }
    return lines;
}

// The in-process answer wins. The variable is read again at each call and must be a whole base-10
// integer; a range error, no digits or trailing text count as no answer.
bool DialogBox_TestAnswer(int32_t* value) {
    if (g_TestAnswerSet) {
        *value = g_TestAnswer;
        return true;
    }
    const char* text = std::getenv("RUNNER_TEST_DIALOG_ANSWER");
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') return false;
    *value = static_cast<int32_t>(v);
    return true;
}

void DialogBox_SetTestAnswer(const int32_t* value) {
    g_TestAnswerSet = value != nullptr;
    g_TestAnswer = value != nullptr ? *value : 0;
}

// Must run before any show. A failed font load clears display, so Usable fails and every show
// without a test answer is skipped.
void DialogBox_Init(DialogBox* d, void* display, unsigned long window, int32_t width, int32_t height) {
    ResetDialog(d);
    d->display = display;
    d->window = window;
    d->width = width;
    d->height = height;
    Display* dpy = Dpy(d);
    SetFixedSize(d, width, height);
    XFontStruct* font = XLoadQueryFont(dpy, "9x15");
    if (!font) font = XLoadQueryFont(dpy, "fixed");
    if (!font) {
        MainConsole->Output("Failed to load debug font: dialogs disabled\n");
        d->display = nullptr;
        return;
    }
    d->font = font;
    // The background makes each XClearWindow paint kBackground.
    XSetWindowBackground(dpy, window, kBackground);
    XGCValues values{};
    values.font = font->fid;
    values.foreground = BlackPixel(dpy, DefaultScreen(dpy));
    values.fill_style = FillSolid;
    // The GC draws with the loaded font in solid fill.
    d->gc = XCreateGC(dpy, window, GCFont | GCForeground | GCFillStyle, &values);
    XClearWindow(dpy, window);
    d->active = 0;
    d->focused = nullptr;
}

void DialogBox_Create() {
    // Drops any earlier dialog first, then does nothing without a display and a dialog window.
    DialogBox_Destroy();
    void* display = Window_Display();
    unsigned long window = Window_DialogHandle();
    if (!display || !window) return;
    DialogBox_Init(&g_DialogBox, display, window, 480, 240);
    // A font failure marks dialogs as disabled and leaves the hooks off, but ShowMessage is still
    // routed to Dialog_ShowMessageModal.
    if (!g_DialogBox.display) {
        Dialog_SetDisabled(true);
        ShowMessage_SetDialog(Dialog_ShowMessageModal);
        return;
    }
    // The object keeps the display even when it is disabled, so the dialog
    // state is tied to this window.
    Dialog_SetDisabled(false);
    Window_SetDialogHooks(&kHooks);
    ShowMessage_SetDialog(Dialog_ShowMessageModal);
}

bool DialogBox_Available() { return Usable(&g_DialogBox); }

void DialogBox_Destroy() {
    DialogBox* d = &g_DialogBox;
    // X resources are freed only while they belong to the live window. The reset, the ShowMessage
    // unhook and clearing the disabled flag happen in every case.
    if (Usable(d)) {
        if (d->gc) XFreeGC(Dpy(d), Gc(d));
        if (d->font) XFreeFont(Dpy(d), FontOf(d));
        XUnmapWindow(Dpy(d), d->window);
        Window_SetDialogHooks(nullptr);
    }
    ResetDialog(d);
    ShowMessage_SetDialog(nullptr);
    Dialog_SetDisabled(false);
}

void DialogBox_ShowMessage(const char* title, const char* text, DialogCallback callback, bool modal) {
    DialogBox* d = &g_DialogBox;
    if (!BeginShow(d, 480, 240)) return;
    AddLabel(d, 20, 40, text, false);
    // A 480-wide box puts OK at 190, centred at 240; it answers 1.
    AddButton(d, d->width / 2 - 50, d->height - 50, "OK", 1);
    FinishShow(d, title, callback, modal);
}

void DialogBox_ShowQuestion(const char* title, const char* text, DialogCallback callback, bool modal) {
    DialogBox* d = &g_DialogBox;
    if (!BeginShow(d, 480, 240)) return;
    AddLabel(d, d->width / 2, 40, text, true);
    // Buttons are centred at the quarter and three-quarter points: 120-50 = 70 and 360-50 = 310.
    // YES answers 1 and NO answers 0.
    AddButton(d, static_cast<int32_t>(d->width * 0.25) - 50, d->height - 60, "YES", 1);
    AddButton(d, static_cast<int32_t>(d->width * 0.75) - 50, d->height - 60, "NO", 0);
    FinishShow(d, title, callback, modal);
}

void DialogBox_ShowString(const char* title, const char* prompt, char* textBuffer, DialogCallback callback,
                          bool modal) {
    DialogBox* d = &g_DialogBox;
    if (!BeginShow(d, 480, 240)) return;
    AddLabel(d, 20, static_cast<int32_t>(d->height * 0.25), prompt, false);
    // A 440-wide field shows 48 columns. The buffer keeps the edit whichever button closes the
    // dialog.
    AddField(d, 20, static_cast<int32_t>(d->height * 0.35), d->width - 40, textBuffer, false);
    AddButton(d, static_cast<int32_t>(d->width * 0.25) - 50, d->height - 60, "OK", 1);
    AddButton(d, static_cast<int32_t>(d->width * 0.75) - 50, d->height - 60, "Cancel", 0);
    FinishShow(d, title, callback, modal);
}

void DialogBox_ShowLogin(char* userBuffer, char* passwordBuffer, DialogCallback callback) {
    DialogBox* d = &g_DialogBox;
    if (!BeginShow(d, 480, 240)) return;
    AddLabel(d, 20, 60, "Username", false);
    AddLabel(d, 20, 100, "Password", false);
    // Never modal. The username field is added first, so it takes focus; the password field is
    // masked. The labels' baselines at 60 and 100 fall inside the fields at 40–70 and 80–110.
    AddField(d, 110, 40, d->width - 130, userBuffer, false);
    AddField(d, 110, 80, d->width - 130, passwordBuffer, true);
    AddButton(d, static_cast<int32_t>(d->width * 0.25) - 50, d->height - 60, "OK", 1);
    AddButton(d, static_cast<int32_t>(d->width * 0.75) - 50, d->height - 60, "Cancel", 0);
    FinishShow(d, "Login", callback, false);
}

void DialogBox_ShowError(const char* message, DialogCallback callback, bool allowIgnore) {
    DialogBox* d = &g_DialogBox;
    // Always modal, at 800x640. Abort answers 1, and Ignore answers 0 only when it is allowed.
    if (!BeginShow(d, 800, 640)) return;
    AddLabel(d, 20, 0, message, false);
    AddButton(d, 30, d->height - 50, "Abort", 1);
    if (allowIgnore) AddButton(d, 150, d->height - 50, "Ignore", 0);
    FinishShow(d, "Code Error...", callback, true);
}

void DialogBox_Close(DialogBox* d, int32_t value) {
    // active is cleared before the callback, so a callback may show the next dialog without
    // BeginShow clearing this one.
    d->active = 0;
    if (Usable(d)) {
        XUnmapWindow(Dpy(d), d->window);
        XFlush(Dpy(d));
    }
    if (d->callback) d->callback(value);
}

void DialogBox_HandleEvent(DialogBox* d, void* xevent) {
    if (!Usable(d) || !xevent) return;
    XEvent* ev = static_cast<XEvent*>(xevent);
    switch (ev->type) {
        case KeyPress:
            OnKey(d, &ev->xkey);
            break;
        case ButtonPress:
            OnButtonPress(d, ev->xbutton.x, ev->xbutton.y);
            break;
        case ButtonRelease:
            OnButtonRelease(d, ev->xbutton.x, ev->xbutton.y);
            break;
        case MotionNotify:
            OnMotion(d, ev->xmotion.x, ev->xmotion.y);
            break;
        case FocusIn:
            OnFocus(d, true);
            break;
        case FocusOut:
            OnFocus(d, false);
            break;
        case Expose:
            // Redraws everything once, on the last Expose of a batch (count 0).
            if (ev->xexpose.count == 0) DrawAll(d);
            break;
        case MapNotify: {
            // The notice may arrive after the dialog closed again: focusing a
            // window that is not viewable is a protocol error that ends the
            // process.
            XWindowAttributes a;
            if (d->active && XGetWindowAttributes(Dpy(d), d->window, &a) && a.map_state == IsViewable)
                XSetInputFocus(Dpy(d), d->window, RevertToParent, CurrentTime);
            break;
        }
        case ClientMessage:
            if (static_cast<unsigned long>(ev->xclient.data.l[0]) == Window_DeleteAtom()) {
                MainConsole->Output("Dialog Window closed\n");
                // A window-manager close request answers 0.
                DialogBox_Close(d, 0);
            }
            break;
        default:
            break;
    }
}

void DialogBox_Update(DialogBox* d) {
    if (!Usable(d)) return;
    const uint8_t before = d->caretShown;
    if (d->hasFocus && d->focused) {
        // From a fresh counter of 0, the first pass with focus shows the caret at once. After
        // that, each time the counter runs down from kBlinkPasses to 1, the caret toggles, once
        // every 15 passes.
        const int32_t was = d->blinkCounter--;
        if (was <= 1) {
            d->blinkCounter = kBlinkPasses;
            d->caretShown = d->caretShown ? 0 : 1;
        }
    } else {
        d->caretShown = 0;
    }
    // The caret is redrawn only when its state changes, and dirty widgets are redrawn after it.
    if (d->caretShown != before) DrawCaret(d, d->caretShown != 0);
    RedrawDirty(d);
}
