#pragma once

// The application's entry point. With the trigger word of the command line among the arguments
// it runs QMRunCommandLineCodeGeneration and answers its status; otherwise, with a display
// (DISPLAY or WAYLAND_DISPLAY), it hands the process over to the window program
// `quillmark-window` beside it, so QtGui stays out of the command line; without one it says so
// and how to call the command line, and answers 1.
int QMApplicationMain(int argc, char **argv);

// Everything the model needs from the higher layers, once at start-up: the document's code
// generation with every target language, the renderers and the bytecode symbol compiler, the
// importers, the archive classes and the user defaults.
void QMInstallApplicationServices();
