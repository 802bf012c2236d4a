#pragma once

// The application's entry point. With the trigger word of the command line among the arguments
// it runs QMRunCommandLineCodeGeneration and answers its status; otherwise, as long as there is
// no window to open, it says so and how to call the command line, and answers 1. The window
// will be loaded only on that path (a module of its own), keeping QtGui out of the command line.
int QMApplicationMain(int argc, char **argv);

// Everything the model needs from the higher layers, once at start-up: the document's code
// generation with every target language, the renderers and the bytecode symbol compiler, the
// importers, the archive classes and the user defaults.
void QMInstallApplicationServices();
