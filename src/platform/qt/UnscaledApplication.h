// The program's QApplication, measuring in device pixels.
//
// The character's frames, its window's place and size, the input region cut
// from the frame's alpha and the pointer are all in device pixels, as the
// renderer and the display-size table give them. Qt's high-DPI scaling would
// measure widgets in scaled units instead: on a screen scaled by 2 a 240 x 320
// frame would fill a 480 x 640 window while the region still came from the
// frame's own pixels. So the program's Qt runs unscaled, whatever the
// desktop asks for; fonts still follow the screen's DPI, and the display-size
// menu is how the character is made larger.
#pragma once

#include <memory>

class QApplication;

namespace plimbo::platform::qt {

// Makes the QApplication with Qt's high-DPI scaling off. The scaling
// variables of the environment are set aside only while Qt reads them, so
// the programs the character starts (the link opener) still get the user's
// own. `argc` must outlive the application, as Qt requires.
std::unique_ptr<QApplication> makeUnscaledApplication(int& argc, char** argv);

}  // namespace plimbo::platform::qt
