// The message box helper: one GTK 3 dialog, answered from the keyboard as a Windows box is.
#include "platform/helpers/message_box.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "platform/helpers/channel.h"

MessageBoxButtons ButtonsFor(UINT type)
{
    bool second = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return {2, {IDYES, IDNO}, {"_Yes", "_No"}, second ? 1 : 0, IDNO};
    case MB_OKCANCEL:
        return {2, {IDOK, IDCANCEL}, {"_OK", "_Cancel"}, second ? 1 : 0, IDCANCEL};
    default:
        // Any other button set is shown as a plain OK box.
        return {1, {IDOK, 0}, {"_OK", nullptr}, 0, IDOK};
    }
}

// The theme's icon for the icon bits of a type, and what a screen reader calls it.
static const char* IconNameFor(UINT type, const char** spoken)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        *spoken = "Error";
        return "dialog-error";
    case MB_ICONQUESTION:
        *spoken = "Question";
        return "dialog-question";
    case MB_ICONEXCLAMATION:
        *spoken = "Warning";
        return "dialog-warning";
    case MB_ICONASTERISK:
        *spoken = "Information";
        return "dialog-information";
    default:
        *spoken = nullptr;
        return nullptr;
    }
}

int RunMessageBoxDialog(int argc, char** argv)
{
    // Nobody could answer for a program that has gone.
    if (argc != 4 || !EndWithProgram()) return 1;
    const char* caption = argv[1];
    const char* text = argv[2];
    UINT type = UINT(std::strtoul(argv[3], nullptr, 10));
    // No display that GTK can open: the program falls back to another kind of box.
    if (!gtk_init_check(nullptr, nullptr)) {
        SendLine(kHelperOutput, "failed GTK could not open the display");
        return 1;
    }

    MessageBoxButtons buttons = ButtonsFor(type);
    GtkWidget* dialog = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, caption);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // As on Windows, Y and N press Yes and No without Alt: a box holds nothing to type into.
    gtk_window_set_mnemonic_modifier(window, GdkModifierType(0));

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    const char* spokenIcon = nullptr;
    if (const char* iconName = IconNameFor(type, &spokenIcon)) {
        GtkWidget* icon = gtk_image_new_from_icon_name(iconName, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        atk_object_set_name(gtk_widget_get_accessible(icon), spokenIcon);
        gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE,
                       0);

    GtkWidget* defaultButton = nullptr;
    for (int i = 0; i < buttons.count; ++i) {
        GtkWidget* button =
            gtk_dialog_add_button(GTK_DIALOG(dialog), buttons.labels[i], buttons.ids[i]);
        if (i == buttons.defaultIndex) defaultButton = button;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.ids[buttons.defaultIndex]);

    // A screen reader announces it as an alert: its caption, then its text.
    AtkObject* accessible = gtk_widget_get_accessible(dialog);
    atk_object_set_role(accessible, ATK_ROLE_ALERT);
    atk_object_set_description(accessible, text);

    gtk_widget_show_all(dialog);
    // Return presses the focused button, so the focus starts on the default one; Tab and the
    // arrow keys move it to the others. Its mark shows from the start, as it does on Windows
    // (GTK shows it only once the keyboard has been used).
    gtk_widget_grab_focus(defaultButton);
    gtk_window_set_focus_visible(window, TRUE);
    SendLine(kHelperOutput, "shown");
    // Escape and the window's close button give GTK's own (negative) responses: no answer.
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    char answer[16];
    std::snprintf(answer, sizeof answer, "%d", response > 0 ? response : 0);
    SendLine(kHelperOutput, answer);
    return 0;
}
