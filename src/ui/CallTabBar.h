#pragma once
// The call window's tab bar. Tabs of earlier calls stay until the user closes
// them, so it may hold hundreds; the bar lays every tab out again for each
// tab added or changed, asking each one's size and elided size. They are kept here and
// asked of the style again only for a tab whose text, icon or state
// changed; and a tab scrolled off the bar is described without its text (the
// bar asks for every tab's description to place its close button and to
// paint), so one call's event costs about the same with 20 tabs as with 1 000.
// Window thread only.
#include <QStyleOptionTab>
#include <QTabBar>

#include <optional>
#include <vector>

namespace tallux {

class CallTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit CallTabBar(QWidget* parent = nullptr);

    // The setters that change a tab's size; they forget its kept size first.
    void setText(int index, const QString& text);
    void setIcon(int index, const QIcon& icon);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void initStyleOption(QStyleOptionTab* option, int index) const override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void changeEvent(QEvent* event) override;

private:
    void forget(int index);

    // Per tab: its size and its smallest (elided) size, as last asked.
    struct Sizes {
        std::optional<QSize> size;
        std::optional<QSize> smallest;
    };
    mutable std::vector<Sizes> m_sizes;
    // How a tab off the bar is described, but for its place.
    mutable std::optional<QStyleOptionTab> m_offBar;
    int m_current = -1;
};

} // namespace tallux
