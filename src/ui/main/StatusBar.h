#pragma once
// The main window's status bar: pane 0 stretches and shows the status text
// with its icon; pane 1 shows a short text in a frame that fits it, or, when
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
    QLabel* m_pane;
    int m_icon = 0;
    std::function<void()> m_clicked;
};

} // namespace tallux
