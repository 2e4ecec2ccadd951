/*
 * Runs a piece of work on a worker thread while a small always-on-top progress dialog runs a modal
 * loop on the calling thread. A timer polls the progress every 100 ms, updates the bar, and closes
 * the dialog once loading stops or the worker has finished. The worker is then joined, and any
 * exception it threw is thrown again to the caller.
 */
#include "platform/qt/QtStartupProgress.h"

#include <QDialog>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

namespace plimbo::platform::qt {
namespace {

constexpr int kPollMs = 100;

// The window is 198 x 15 dialog units in an 8-point dialog font.
QSize dialogSize(const QDialog& dialog) {
    const QFontMetrics metrics(dialog.font());
    const int unitX = metrics.averageCharWidth();
    const int unitY = metrics.height();
    // A horizontal dialog unit is a quarter of the average character width and a vertical one an
    // eighth of the line height. With 6 and 13 pixels the window is 297 x 24.
    return QSize(198 * unitX / 4, 15 * unitY / 8);
}

}  // namespace

void QtStartupProgress::runWhile(const std::function<void()>& work,
                                 const std::function<ProgressState()>& poll) {
    QDialog dialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                                Qt::CustomizeWindowHint);
    dialog.setWindowTitle(QStringLiteral("Plimbo 3D, 2008 Winter Version."));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(&dialog);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    layout->addWidget(bar);
    dialog.resize(dialogSize(dialog));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        dialog.move((area.width() - dialog.width()) / 2, (area.height() - dialog.height()) / 2);
    }

    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // This is set after failure is stored, and the join() below makes failure visible to this
        // thread before it is read.
        finished = true;
    });

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        const ProgressState state = poll();
        bar->setValue(state.percent);
        // The load clears the flag when it ends; a load that ended without
        // clearing it must not leave the window up for ever.
        if (!state.loading || finished) {
            // accept() ends the exec() below. The worker may still be running if only the loading
            // flag was cleared.
            dialog.accept();
        }
    });
    timer.start(kPollMs);
    dialog.exec();
    timer.stop();
    // Waits for work() even after the dialog has closed, so the worker's references to these
    // locals stay valid.
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace plimbo::platform::qt
