// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's message boxes. Their texts often carry a peer's or a
// server's words (reason phrases, registrar errors, file names), so they are
// always shown as plain text, never interpreted as markup. Window thread only.
#include <QMessageBox>

namespace tallux {

// A box titled with the program's name, its text as plain text.
QMessageBox* createMessageBox(QMessageBox::Icon icon, const QString& text,
                              QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                              QWidget* parent = nullptr);

// Shows the box and waits for the answer.
// `detail`, when given, is plain text behind the box's details button.
QMessageBox::StandardButton askMessageBox(QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          QWidget* parent = nullptr, const QString& detail = {});

// Shows the box and returns at once; it deletes itself when closed.
void showMessageBoxWithoutWaiting(QMessageBox::Icon icon, const QString& text,
                                  QWidget* parent = nullptr);

} // namespace tallux
