// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window's status bar: pane 0 stretches and shows the status text
// with its icon; while messages wait, the voicemail sign and the count of new
// ones follow it; pane 1 shows a short text in a frame that fits it, or, when
// empty, takes no room. Texts carry registrars' and peers' words, so they
// are plain text. Window thread only.
#include <QWidget>

#include <functional>

class QLabel;

namespace tallux {

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    void setStatus(const QString& text, int icon);
    QString statusText() const;
    int statusIcon() const { return m_icon; }
    void setSecondPane(const QString& text);
    // The voicemail sign with the count of new messages while messages wait
    // (the count only when the box gives one); `tip` gives the box's counts.
    void setMessages(bool waiting, int newCount, const QString& tip);
    QString messagesText() const;
    QString secondPaneText() const;
    // What a left click on the status does, with its tooltip; none without.
    void setClickAction(std::function<void()> action, const QString& tip = {});
    bool hasClickAction() const { return bool(m_clicked); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

signals:
    // A right click: the main window opens its menu there.
    void menuRequested(const QPoint& globalPosition);

private:
    QWidget* m_iconView;
    QLabel* m_text;
    QLabel* m_messages;
    QLabel* m_pane;
    int m_icon = 0;
    std::function<void()> m_clicked;
};

} // namespace tallux
