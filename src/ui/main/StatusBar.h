#pragma once
// The main window's status bar: pane 0 stretches and shows the status text
// with its icon; pane 1 shows a short text in a frame that fits it, or, when
// empty, takes no room. Texts carry registrars' and peers' words, so they
// are plain text. Window thread only.
#include <QWidget>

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
    QString secondPaneText() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

signals:
    // A right click: the main window opens its menu there.
    void menuRequested(const QPoint& globalPosition);

private:
    QWidget* m_iconView;
    QLabel* m_text;
    QLabel* m_pane;
    int m_icon = 0;
};

} // namespace tallux
