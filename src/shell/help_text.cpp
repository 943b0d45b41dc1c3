// The help's text. Its layout is the one GNU programs use, which help2man reads: "Usage:" and
// "  or:" lines, a heading with a colon followed at once by indented rows, each row a tag and
// its text at least two spaces apart (the text on the next line, indented by at least 20
// columns, when the tag is too wide), and paragraphs of prose between them.
//
// Where the pictures come from and which keys answer the start question differ between the two
// systems; VIEWER_HELP_FOR_WINDOWS asks for the Windows text on any system (README.txt of the
// Windows packages is made on Linux).
#include "shell/help_text.h"

#include "controls/key_help.h"

#include <cstring>

#if defined(_WIN32) && !defined(VIEWER_HELP_FOR_WINDOWS)
#define VIEWER_HELP_FOR_WINDOWS
#endif

namespace viewer {

namespace {

struct Row {
    const char* tag;
    const char* text;
};

const char kSummary[] =
    "Show a reflective spiral torus tumbling under orbiting coloured lights. At start a "
    "question asks whether to run fullscreen (1024x768) or in a window; the keys drive the "
    "rest.";

const char kOptionsNote[] =
    "Other arguments (such as a picture dropped on the program) are ignored, with a line on "
    "standard error naming them; an unknown option ends the program with exit code 2. Of the "
    "two options that answer the start question, the last one given counts.";

const char kKeysNote[] =
    "Keys marked \"hold\" act for as long as the key is down; the others act once per press (and "
    "again with the keyboard's auto-repeat). A key acts by what it types in the keyboard's active "
    "layout, with its options: Z is the key that types z, wherever the layout puts it, and Esc "
    "the key that types Escape. On a layout whose letters are of another script (Russian, Greek), "
    "a letter key acts as the Latin letter in its place on a US keyboard; a key that types "
    "punctuation (the comma in M's place on a French keyboard) is no letter.";

#ifdef VIEWER_HELP_FOR_WINDOWS
const char kQuestionKeys[] =
    "In the start question, Return answers Yes (the default), Y and N press Yes and No, and "
    "Tab and the arrow keys move between the buttons; Escape does nothing there.";
#else
const char kQuestionKeys[] =
    "In the start question, Return answers Yes (the default), Escape answers No, Y and N press "
    "Yes and No (on a layout of another script, such as Russian, the keys in their places), and "
    "Tab, Shift+Tab and the arrow keys move round the buttons.";
#endif

const char* const kPictures[] = {
    "The viewer reads two Windows BMP pictures from its working directory, the folder it starts "
    "in: BG.bmp (the background panel) and Reflect.bmp (the reflection map: the picture of a "
    "mirrored ball, sphere-mapped onto the torus). They are read with the 40-byte information "
    "header or the old 12-byte one, at 1, 2, 4 or 8 bits per pixel (also run-length encoded), "
    "16, 24 or 32. The newer 52 to 124-byte headers, which many tools write by default, are "
    "refused. A missing or refused picture ends the program with a box saying "
    "\"Initialization Failed.\".",
#ifdef VIEWER_HELP_FOR_WINDOWS
    "A double-click starts torus-viewer.exe in its own folder, and the Start-menu shortcut "
    "starts it in the folder it was installed in: keep BG.bmp, Reflect.bmp and "
    "torus-viewer.exe together.",
#else
    "The torus-viewer command starts the viewer in the current folder when that holds both "
    "pictures, so that a person's own pictures replace the installed ones, and otherwise in "
    "the folder of the pictures installed with it. The menu entry starts the same command.",
#endif
    "The program itself writes no file. The OpenGL driver may keep a cache of the shaders it "
    "compiles (Mesa's is in ~/.cache/mesa_shader_cache).",
};

const Row kExitCodes[] = {
    {"0", "the window was closed"},
    {"1", "the program could not start (an \"ERROR\" box said so), the window offered when "
          "fullscreen cannot be had was declined, the display could not be opened again after F1, "
#ifndef _WIN32
          "fewer than 32 files may be open (ulimit -n), "
#endif
          "or the help or the version could not be written; a line on standard error names the "
          "cause (without a display, the texts of the boxes are written there too, each on a line "
          "of its own)"},
    {"2", "an option was not understood; a line on standard error names it"},
    {"27",
     "the program was ended with Esc: its exit code is then the parameter of the last message "
     "the window received, which is the code of Esc itself, 27, unless another key or a change "
     "of the window came after it"},
};

}  // namespace

const OptionHelp kOptionHelp[] = {
    {"--fullscreen", kOptionStartFullscreen,
     "start fullscreen without asking (when fullscreen at 1024x768 cannot be had, the question "
     "whether to use a window instead still comes)"},
    {"--window", kOptionStartInWindow, "start in a window of 1024x768 without asking"},
    {"--help", kOptionPrintHelp, "print this help and exit"},
    {"--version", kOptionPrintVersion, "print the version and exit"},
    {"--", kOptionEndOfOptions, "end of the options: what follows is not read as one"},
};

const size_t kOptionHelpCount = sizeof(kOptionHelp) / sizeof(kOptionHelp[0]);

namespace {

// Appends text filled into lines of at most kHelpWidth columns. The first line starts at the
// column the output has reached (column), continuation lines at indent.
void AppendFilled(std::string& out, const char* text, size_t column, size_t indent)
{
    bool lineEmpty = true;
    while (*text != '\0') {
        while (*text == ' ') ++text;
        const size_t word = std::strcspn(text, " ");
        if (word == 0) break;
        if (!lineEmpty && column + 1 + word > kHelpWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out.append(text, word);
        column += word;
        lineEmpty = false;
        text += word;
    }
    out += '\n';
}

// A row of a table: the tag two columns in, its text at the column after a field of tagWidth;
// a tag wider than the field stands on a line of its own.
void AppendRow(std::string& out, const std::string& tag, const char* text, size_t tagWidth)
{
    const size_t textColumn = 2 + tagWidth + 2;
    out += "  " + tag;
    if (tag.size() > tagWidth) {
        out += '\n';
        out.append(textColumn, ' ');
    } else {
        out.append(textColumn - 2 - tag.size(), ' ');
    }
    AppendFilled(out, text, textColumn, textColumn);
}

}  // namespace

std::string HelpText()
{
    std::string out = "Usage: torus-viewer [--fullscreen | --window] [--]\n"
                      "  or:  torus-viewer --help | --version\n";
    AppendFilled(out, kSummary, 0, 0);

    out += "\nOptions:\n";
    for (size_t i = 0; i < kOptionHelpCount; ++i) {
        AppendRow(out, kOptionHelp[i].name, kOptionHelp[i].text, 12);
    }
    out += '\n';
    AppendFilled(out, kOptionsNote, 0, 0);

    // Wide enough for most keys; a wider one has its text on the next line, indented by more
    // than 20 columns as help2man wants it.
    out += "\nKeys:\n";
    for (size_t i = 0; i < kKeyHelpCount; ++i) {
        const KeyHelp& key = kKeyHelp[i];
        AppendRow(out, std::string(key.keys) + (key.held ? " (hold)" : ""), key.text, 19);
    }
    out += '\n';
    AppendFilled(out, kKeysNote, 0, 0);
    out += '\n';
    AppendFilled(out, kQuestionKeys, 0, 0);

    out += "\nPictures:\n";
    for (const char* paragraph : kPictures) {
        if (paragraph != kPictures[0]) out += '\n';
        out += "  ";
        AppendFilled(out, paragraph, 2, 2);
    }

    out += "\nExit status:\n";
    for (const Row& row : kExitCodes) AppendRow(out, row.tag, row.text, 3);
    return out;
}

}  // namespace viewer
