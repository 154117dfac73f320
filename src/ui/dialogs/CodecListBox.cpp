// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/CodecListBox.h"

#include "app/Translate.h"
#include "ui/controls/DialogControls.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace tallux {

namespace {

// Edits an ordered list of codecs, each on or off, with the list widget's rows as the sole copy of
// that state. setCodecs() turns the stored text into rows through setRows(), and codecs() reads
// the rows back into the stored form. The buttons reorder the rows in place or rebuild them, and
// the arrows are enabled by the current row. The codec's id travels in each item's data, since the
// visible label is a different text.
constexpr int kVisibleRows = 4;
constexpr int kIdRole = Qt::UserRole;

} // namespace

CodecListBox::CodecListBox(const QStringList& stackIds, QWidget* parent)
    : QWidget(parent), m_stackIds(stackIds) {
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("audioCodecs"));
    m_list->setAccessibleName(translate(QStringLiteral("Codecs")));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As wide as the column gives (the list's own wish would widen the
    // dialog), never narrower than its longest name.
    m_list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_list->setMinimumWidth(
        m_list->fontMetrics().horizontalAdvance(codecLabel(QStringLiteral("PCMU/8000/1"))) +
        4 * m_list->fontMetrics().height());

    m_up = createSmallButton(QStringLiteral("\u25b2"), translate(QStringLiteral("Move Up")), this);
    m_up->setObjectName(QStringLiteral("codecUp"));
    m_down =
        createSmallButton(QStringLiteral("\u25bc"), translate(QStringLiteral("Move Down")), this);
    m_down->setObjectName(QStringLiteral("codecDown"));
    auto* hd = new QPushButton(translate(QStringLiteral("HD voice first")), this);
    hd->setObjectName(QStringLiteral("hdVoiceFirst"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // The list spans three grid rows and the third one stretches, which keeps both arrows at the
    // top beside it.
    grid->addWidget(m_list, 0, 0, 3, 1);
    grid->addWidget(m_up, 0, 1);
    grid->addWidget(m_down, 1, 1);
    grid->addWidget(hd, 3, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);

    connect(m_up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(hd, &QPushButton::clicked, this, &CodecListBox::putHdVoiceFirst);
    connect(m_list, &QListWidget::currentRowChanged, this, &CodecListBox::updateButtons);
    // No row change has been signalled yet, so the arrows are set by hand: both are off while the
    // list is empty.
    updateButtons();
}

void CodecListBox::setCodecs(const QString& audioCodecs) {
    setRows(codecChoices(audioCodecs, m_stackIds));
}

QString CodecListBox::codecs() const {
    return storedCodecList(rows());
}

std::vector<CodecChoice> CodecListBox::rows() const {
    std::vector<CodecChoice> result;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        result.push_back({item->data(kIdRole).toString(), item->checkState() == Qt::Checked});
    }
    return result;
}

// The selection is kept by position, not by codec. With row 5 current and three new rows, min(5,
// 2) selects the last; with none current the first is taken; an empty list gives -1, which is no
// selection.
void CodecListBox::setRows(const std::vector<CodecChoice>& rows) {
    const int current = m_list->currentRow();
    m_list->clear();
    for (const CodecChoice& row : rows) {
        auto* item = new QListWidgetItem(codecLabel(row.id), m_list);
        item->setData(kIdRole, row.id);
        item->setToolTip(row.id);
        // Dragging is left out of the flags, so a row changes place through the buttons alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(row.on ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setCurrentRow(std::min(std::max(current, 0), m_list->count() - 1));
    // The height is fixed at four rows whatever the count: rows of 20 and a frame of 1 give 82. An
    // empty list has no row to measure, so the font height stands in.
    const int rowHeight =
        m_list->count() > 0 ? m_list->sizeHintForRow(0) : m_list->fontMetrics().height() + 4;
    m_list->setFixedHeight(kVisibleRows * rowHeight + 2 * m_list->frameWidth());
    // The down arrow also depends on the count, which a row change signal does not report.
    updateButtons();
}

// The target is an index in the list after the item was taken out. In A, B, C, moving row 1 by 1
// leaves A, C, and inserting at 2 gives A, C, B. The test of from is needed too: with no current
// row, a step of 1 would give a valid-looking target of 0.
void CodecListBox::moveCurrent(int step) {
    const int from = m_list->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= m_list->count())
        return;
    m_list->insertItem(to, m_list->takeItem(from));
    m_list->setCurrentRow(to);
}

// setRows() would keep the old position, so the first row is selected afterwards to bring the
// codecs just moved up into view.
void CodecListBox::putHdVoiceFirst() {
    setRows(hdVoiceFirst(rows()));
    m_list->setCurrentRow(0);
}

void CodecListBox::updateButtons() {
    const int row = m_list->currentRow();
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_list->count());
}

} // namespace tallux
