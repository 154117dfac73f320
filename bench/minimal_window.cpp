// SPDX-License-Identifier: GPL-2.0-or-later
// The floor any Qt Widgets program pays: one empty window of the main
// window's size, shown at once.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(243, 548);
    window.show();
    return application.exec();
}
