// A plain opaque window for end-to-end tests, lying below the program under
// test: it writes one line "click <button> <x> <y>" (screen coordinates) to
// its standard output for every press it receives.
//
// plimbo_click_recorder X Y WIDTH HEIGHT

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class Recorder final : public QWidget {
  public:
    Recorder() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setWindowTitle(QStringLiteral("plimbo click recorder"));
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(40, 90, 160));
        setPalette(colours);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint global = event->globalPosition().toPoint();
        std::printf("click %d %d %d\n", static_cast<int>(event->button()), global.x(), global.y());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: plimbo_click_recorder X Y WIDTH HEIGHT\n");
        return 2;
    }
    Recorder recorder;
    recorder.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                         std::atoi(argv[4]));
    recorder.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
