// torus-viewer-dialog: one GTK 3 box, answered from the keyboard as a Windows box is (dialog.h
// describes the arguments, the lines on standard output and the exit code).
#include "dialog/dialog.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/XKBlib.h>
#include <X11/Xlibint.h>
#include <gdk/gdkx.h>
#endif
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "common/descriptor_limit.h"
#include "common/standard_descriptors.h"
#include "common/us_keyboard.h"

namespace {

struct Arguments {
    const char* title = nullptr;
    const char* text = nullptr;
    const char* icon = nullptr;        // the theme's icon name, or null
    const char* spokenIcon = nullptr;  // what a screen reader calls it
    int buttonCount = 0;
    const char* buttons[dialog::kMaxButtons] = {};
    int defaultButton = 0;  // from 0
};

bool shown = false;
GtkWidget* buttons[dialog::kMaxButtons] = {};
int buttonCount = 0;

void SayLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// The answer line: the button's number from 1, or 0 for an answer that is no button (GTK's own
// responses, such as Escape's and the close button's, are negative).
void SayAnswer(int response)
{
    char answer[16];
    std::snprintf(answer, sizeof answer, "%d", response > 0 ? response : 0);
    SayLine(answer);
}

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "%s: %s\nUsage: %s [--icon error|warning|question|information] [--default N] "
                 "TITLE TEXT BUTTON...\n",
                 dialog::kProgramName, why, dialog::kProgramName);
    return dialog::kExitUsage;
}

// The theme's icon for a kind, and what a screen reader calls it. False for an unknown kind.
bool ReadIcon(const char* kind, Arguments* arguments)
{
    static const char* const kinds[][3] = {
        {"error", "dialog-error", "Error"},
        {"warning", "dialog-warning", "Warning"},
        {"question", "dialog-question", "Question"},
        {"information", "dialog-information", "Information"},
    };
    for (const auto& row : kinds) {
        if (std::strcmp(kind, row[0]) != 0) continue;
        arguments->icon = row[1];
        arguments->spokenIcon = row[2];
        return true;
    }
    return false;
}

// The text as the box shows it: at most kLongestText characters and kMostLines lines, cut with
// an ellipsis. More is no message a person reads in a box, and laying it out takes GTK seconds.
constexpr long kLongestText = 2000;
constexpr int kMostLines = 40;

const char* CutText(char* text)
{
    char* end = text;
    long characters = 0;
    int lines = 1;
    for (; *end != '\0' && characters < kLongestText; end = g_utf8_next_char(end), ++characters) {
        if (*end == '\n' && ++lines > kMostLines) break;
    }
    if (*end == '\0') return text;
    *end = '\0';
    return g_strconcat(text, "\u2026", nullptr);
}

// Reads the command line; the exit code of a usage error, or -1 when it is good.
int ReadArguments(int argc, char** argv, Arguments* arguments)
{
    int i = 1;
    const char* defaultText = nullptr;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (i + 1 >= argc) return Usage("an option without its value");
        if (std::strcmp(argv[i], "--icon") == 0) {
            if (!ReadIcon(argv[++i], arguments)) return Usage("unknown icon");
        } else if (std::strcmp(argv[i], "--default") == 0) {
            defaultText = argv[++i];
        } else {
            return Usage("unknown option");
        }
    }
    if (argc - i < 3) return Usage("a title, a text and at least one button are needed");
    if (argc - i - 2 > dialog::kMaxButtons) return Usage("at most four buttons");
    // GTK takes only UTF-8: invalid bytes are shown as U+FFFD (the strings live as long as the
    // program).
    arguments->title = g_utf8_make_valid(argv[i], -1);
    arguments->text = CutText(g_utf8_make_valid(argv[i + 1], -1));
    for (int b = i + 2; b < argc; ++b)
        arguments->buttons[arguments->buttonCount++] = g_utf8_make_valid(argv[b], -1);
    if (defaultText != nullptr) {
        char* end = nullptr;
        long number = std::strtol(defaultText, &end, 10);
        if (*defaultText == '\0' || *end != '\0' || number < 1 || number > arguments->buttonCount)
            return Usage("--default names no button");
        arguments->defaultButton = int(number) - 1;
    }
    return -1;
}

// The box is on the screen: says so once, with its X window.
gboolean SayShown(GtkWidget* box, GdkEvent*, gpointer)
{
    if (shown) return FALSE;
    shown = true;
    unsigned long id = 0;
#ifdef GDK_WINDOWING_X11
    GdkWindow* window = gtk_widget_get_window(box);
    if (window != nullptr && GDK_IS_X11_WINDOW(window)) id = gdk_x11_window_get_xid(window);
#else
    (void)box;
#endif
    char line[64];
    std::snprintf(line, sizeof line, "%s %lu", dialog::kShownWord, id);
    SayLine(line);
    return FALSE;
}

#ifdef GDK_WINDOWING_X11
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);

Window boxWindow = 0;                    // the box's X window while no answer is said
WireToError earlierWireToError[2] = {};  // Xlib's own, for BadWindow and BadDrawable

// Another client can destroy the box (xdotool windowclose, a window manager's kill) while GTK's
// requests are still on their way to its window. GDK ends the program on the first error that
// none of its traps expects, before the box's destruction reaches gtk_dialog_run, and no answer
// would be said. An error naming the box's own window can only mean that it is gone: the answer
// is 0, said here, before GDK's handler sees the error.
Bool EndOnErrorOfGoneBox(Display* display, XErrorEvent* error, xError* wire)
{
    if (boxWindow != 0 && error->resourceid == boxWindow) {
        SayAnswer(0);
        _exit(dialog::kExitShown);
    }
    WireToError earlier = earlierWireToError[error->error_code == BadWindow ? 0 : 1];
    return earlier != nullptr ? earlier(display, error, wire) : True;
}

void EndOnErrorsOfGoneBox(GtkWidget* box)
{
    GdkWindow* window = gtk_widget_get_window(box);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
    Display* x = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
    boxWindow = gdk_x11_window_get_xid(window);
    earlierWireToError[0] = XESetWireToError(x, BadWindow, EndOnErrorOfGoneBox);
    earlierWireToError[1] = XESetWireToError(x, BadDrawable, EndOnErrorOfGoneBox);
}
#endif

// The reader of standard output has gone: nobody is left to take the answer.
gboolean EndWithoutReader(gint, GIOCondition, gpointer)
{
    _exit(shown ? dialog::kExitShown : dialog::kExitNotShown);
}

// The Latin letter that the key at this X keycode types on a US keyboard, or 0. Its place is
// read from the keyboard's key names, which name places whatever the layout and the keycodes.
char UsLetterAt(GdkDisplay* display, unsigned keycode)
{
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_DISPLAY(display)) return 0;
    Display* x = gdk_x11_display_get_xdisplay(display);
    // GTK ends the process on an X error it did not expect: a server without XKB is one.
    gdk_x11_display_error_trap_push(display);
    XkbDescPtr keyboard = XkbGetMap(x, 0, XkbUseCoreKbd);
    bool named = keyboard != nullptr && XkbGetNames(x, XkbKeyNamesMask, keyboard) == Success;
    gdk_x11_display_error_trap_pop_ignored(display);
    char letter = 0;
    if (named && keyboard->names != nullptr && keyboard->names->keys != nullptr &&
        keycode >= keyboard->min_key_code && keycode <= keyboard->max_key_code) {
        char typed = UsCharacterAt(keyboard->names->keys[keycode].name);
        if (typed >= 'a' && typed <= 'z') letter = typed;
    }
    if (keyboard != nullptr) XkbFreeKeyboard(keyboard, 0, True);
    return letter;
#else
    (void)display;
    (void)keycode;
    return 0;
#endif
}

// The keys of a Windows box: Tab, the arrow keys (and Shift+Tab) move the focus to the next
// (previous) button, round the row; a button's letter presses it also where the layout types
// another script (a Cyrillic layout: the key at Y's place presses "Yes"), as Windows takes the
// letter of the key's place there. Return, Space and Escape are GTK's own.
gboolean PressKey(GtkWidget* box, GdkEventKey* event, gpointer)
{
    int step = 0;
    switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
        step = (event->state & GDK_SHIFT_MASK) != 0 ? -1 : 1;
        break;
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        step = -1;
        break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        step = 1;
        break;
    default:
        break;
    }
    if (step != 0) {
        int focused = 0;
        for (int i = 0; i < buttonCount; ++i) {
            if (gtk_widget_has_focus(buttons[i])) focused = i;
        }
        gtk_widget_grab_focus(buttons[(focused + step + buttonCount) % buttonCount]);
        return TRUE;
    }
    if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return FALSE;
    gunichar typed = gdk_keyval_to_unicode(event->keyval);
    if (typed < 0x80 || !g_unichar_isalpha(typed)) return FALSE;
    char letter = UsLetterAt(gtk_widget_get_display(box), event->hardware_keycode);
    if (letter == 0) return FALSE;
    return gtk_window_mnemonic_activate(GTK_WINDOW(box), gdk_unicode_to_keyval(letter),
                                        GdkModifierType(0));
}

// Half the height of the monitor the box comes up on (the primary one), in GTK's pixels.
int HalfMonitorHeight()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area = {0, 0, 0, 768};
    if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
    return area.height / 2;
}

GtkWidget* BuildBox(const Arguments& arguments)
{
    GtkWidget* box = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(box);
    gtk_window_set_title(window, arguments.title);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // As on Windows, a button's letter presses it without Alt.
    gtk_window_set_mnemonic_modifier(window, GdkModifierType(0));

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    if (arguments.icon != nullptr) {
        GtkWidget* icon = gtk_image_new_from_icon_name(arguments.icon, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        atk_object_set_name(gtk_widget_get_accessible(icon), arguments.spokenIcon);
        gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_label_new(arguments.text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    // Words longer than a line break anywhere, so no text makes the box wider than 60 characters.
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    // A text taller than half the monitor scrolls, so the box and its buttons stay on the screen.
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), HalfMonitorHeight());
    // The keyboard moves between the buttons only: the text scrolls with the wheel and the bar.
    gtk_widget_set_can_focus(scrolled, FALSE);
    gtk_container_add(GTK_CONTAINER(scrolled), label);
    gtk_box_pack_start(GTK_BOX(row), scrolled, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(box))), row, TRUE, TRUE, 0);

    // Button i answers i + 1; GTK's own responses (Escape, the close button) are negative.
    for (int i = 0; i < arguments.buttonCount; ++i) {
        GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(box), arguments.buttons[i], i + 1);
        gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
        buttons[buttonCount++] = button;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(box), arguments.defaultButton + 1);

    // A screen reader announces it as an alert: its title, then its text.
    AtkObject* accessible = gtk_widget_get_accessible(box);
    atk_object_set_role(accessible, ATK_ROLE_ALERT);
    atk_object_set_description(accessible, arguments.text);
    g_signal_connect(box, "map-event", G_CALLBACK(SayShown), nullptr);
    g_signal_connect(box, "key-press-event", G_CALLBACK(PressKey), nullptr);
    return box;
}

}  // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardDescriptors();
    // GTK ends the process when it runs out of descriptors (an icon it cannot open).
    RaiseDescriptorLimit();
    // Said before anything else, so that whoever waits can tell a slow start from a hang.
    SayLine(dialog::kRunningLine);

    Arguments arguments;
    int usage = ReadArguments(argc, argv, &arguments);
    if (usage >= 0) return usage;
    // X11 first, also on a Wayland desktop: the viewer runs on X11 (SDL's x11 driver), and checks
    // the window named in the "shown" line on its own X connection. GDK_BACKEND still chooses.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::printf("%s GTK could not open the display\n", dialog::kFailedWord);
        return dialog::kExitNotShown;
    }
    struct stat output;
    if (fstat(1, &output) == 0 && S_ISFIFO(output.st_mode))
        g_unix_fd_add(1, GIOCondition(G_IO_ERR | G_IO_HUP), EndWithoutReader, nullptr);

    GtkWidget* box = BuildBox(arguments);
    gtk_widget_show_all(box);
#ifdef GDK_WINDOWING_X11
    EndOnErrorsOfGoneBox(box);
#endif
    // Return presses the focused button, so the focus starts on the default one; Tab and the
    // arrow keys move it to the others (PressKey). Its mark shows from the start, as it does on
    // Windows (GTK shows it only once the keyboard has been used).
    gtk_widget_grab_focus(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(box), arguments.defaultButton + 1));
    gtk_window_set_focus_visible(GTK_WINDOW(box), TRUE);

    // Escape, the close button and a box destroyed by another client give no button: 0.
    int response = gtk_dialog_run(GTK_DIALOG(box));
#ifdef GDK_WINDOWING_X11
    boxWindow = 0;
#endif
    SayAnswer(response);
    return dialog::kExitShown;
}
