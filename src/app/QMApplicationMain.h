#pragma once

// The application's entry point. With the trigger word of the command line among the arguments
// it runs QMRunCommandLineCodeGeneration and answers its status; otherwise, with a display
// (DISPLAY or WAYLAND_DISPLAY), it hands the process over to the window program
// `quillmark-window` beside it, so QtGui stays out of the command line; without one it says so
// and how to call the command line, and answers 1. A program that links the page importers passes
// their installer and takes documents of pages itself; without one, a command line whose source
// is such a document hands the process over to `quillmark-pages` beside it, so the plain
// command line maps none of the PDF libraries.
int QMApplicationMain(int argc, char **argv, void (*installPageImporters)() = nullptr);

// Everything the model needs from the higher layers, once at start-up: the document's code
// generation with every target language, the renderers and the bytecode symbol compiler, the
// importers (those of page documents excepted: QMRegisterPageImporters), the archive classes
// and the user defaults.
void QMInstallApplicationServices();

// The window's heap on transparent huge pages: opening a large drawing builds its model, code
// and code pane in hundreds of megabytes of small objects, and page faults cost a fifth of the
// time to ready. glibc reads the setting only at process start, so a window started without it
// starts itself again with it; `quillmark` hands over with it set. A user's GLIBC_TUNABLES
// stands; sanitized builds keep their own allocator. Returns when it does not restart.
void QMUseHugePageHeapForWindow(char **argv);
