/*
 * Builds two columns of checkable buttons, tools and sub-tools, each kButtons high, plus two
 * hidden picture strips whose cells are cut out as button icons. ShowTools fills the tool buttons
 * from the current menu of a ToolPanelState and an availability callback, then ShowSubTools fills
 * the sub-tool column from the current tool. Clicks become toolPressed or subToolPressed. An event
 * filter turns the pointer entering a button or a panel's background into hover signals.
 */
#include "qor/widgets/tool_panels.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor::widgets {

namespace {

// Side in pixels of one strip cell and of each button icon.
constexpr int kCellSize = 24;
constexpr int kCaptionPixels = 10;

// A picture strip: one cell per caption, a framed square with the caption's characters.
QPixmap PictureStrip(const std::vector<std::string>& captions, QColor ink) {
    // The strip is at least one cell wide, so an empty caption list still gives a valid 24 by 24
    // pixmap.
    QPixmap strip(std::max<int>(1, static_cast<int>(captions.size())) * kCellSize, kCellSize);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    QFont f = p.font();
    f.setPixelSize(kCaptionPixels);
    f.setBold(true);
    p.setFont(f);
    for (size_t i = 0; i < captions.size(); ++i) {
        const QRect cell(static_cast<int>(i) * kCellSize, 0, kCellSize, kCellSize);
        p.setPen(ink);
        // The frame is inset one pixel at the top and left and two at the bottom and right,
        // keeping the pen inside the cell.
        p.drawRoundedRect(cell.adjusted(1, 1, -2, -2), 3, 3);
        p.drawText(cell, Qt::AlignCenter, QString::fromStdString(captions[i]));
    }
    return strip;
}

QIcon StripCell(const QLabel* strip, int cell) {
    const QPixmap pixmap = strip->pixmap();
    // Cell n covers pixels n*24 to n*24+23. A negative cell, or one past the strip's end, gives an
    // empty icon: a 3-cell strip (72 pixels) gives nothing for cell 3.
    if (cell < 0 || (cell + 1) * kCellSize > pixmap.width()) return {};
    return QIcon(pixmap.copy(cell * kCellSize, 0, kCellSize, kCellSize));
}

}  // namespace

ToolPanels::ToolPanels(const std::vector<std::string>& toolPictures,
                       const std::vector<std::string>& subToolPictures, QWidget* parent)
    : QObject(parent) {
    setObjectName("ToolPanels");
    // The strips stay hidden; StripCell reads their pixmaps to make the icons.
    toolStrip_ = new QLabel(parent);
    toolStrip_->setObjectName("P_FSI");
    toolStrip_->setPixmap(PictureStrip(toolPictures, QColor(20, 60, 140)));
    toolStrip_->hide();
    subToolStrip_ = new QLabel(parent);
    subToolStrip_->setObjectName("P_OST");
    subToolStrip_->setPixmap(PictureStrip(subToolPictures, QColor(140, 60, 20)));
    subToolStrip_->hide();
    toolPanel_ = makePanel("F_FSIPan", "F_FSI", tools_, parent);
    // The busy label sits below the tool buttons and is shown by SetBusy.
    busy_ = new QLabel(tr("Busy"), toolPanel_);
    busy_->setObjectName("F_Busy");
    busy_->hide();
    toolPanel_->layout()->addWidget(busy_);
    subToolPanel_ = makePanel("F_OSTPan", "F_OST", subTools_, parent);
    for (int i = 0; i < kButtons; ++i) {
        connect(tools_[static_cast<size_t>(i)], &QToolButton::clicked, this,
                [this, i] { emit toolPressed(i); });
        // Tool clicks ignore the check state, while sub-tool clicks pass it on.
        connect(subTools_[static_cast<size_t>(i)], &QToolButton::clicked, this,
                [this, i](bool checked) { emit subToolPressed(i, checked); });
    }
}

QWidget* ToolPanels::makePanel(const char* name, const char* button,
                               std::array<QToolButton*, kButtons>& buttons, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    // The panel and each of its buttons are watched by this object, so eventFilter sees their
    // Enter events.
    panel->installEventFilter(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString("%1(%2)").arg(button).arg(i));
        b->setCheckable(true);
        b->setIconSize(QSize(kCellSize, kCellSize));
        b->installEventFilter(this);
        column->addWidget(b);
        buttons[static_cast<size_t>(i)] = b;
    }
    // The stretch keeps the buttons packed at the top of the column.
    column->addStretch(1);
    return panel;
}

void ToolPanels::SetVisible(bool on) {
    toolPanel_->setVisible(on);
    subToolPanel_->setVisible(on);
}

void ToolPanels::SetBusy(bool busy) {
    busy_->setVisible(busy);
}

void ToolPanels::ShowTools(frontend::ToolPanelState& state,
                           const std::function<bool(int menu, int tool)>& available) {
    frontend::ToolMenu& m = state.current();
    for (int i = 0; i < kButtons; ++i) {
        QToolButton* b = tools_[static_cast<size_t>(i)];
        const frontend::Tool& t = m.tools[static_cast<size_t>(i)];
        // The icon index is the menu's pictureBase plus the button index: a pictureBase of 8 gives
        // button 2 the cell 10.
        b->setIcon(StripCell(toolStrip_, m.pictureBase + i));
        b->setVisible(t.enabled);
        // A disabled tool is hidden; an enabled one is shown but greyed when available returns
        // false for the current menu.
        b->setEnabled(t.enabled && available(state.currentMenu(), i));
        b->setToolTip(QString::fromStdString(t.hint));
        b->setChecked(t.pressed);
    }
    ShowSubTools(state);
}

void ToolPanels::ShowSubTools(frontend::ToolPanelState& state) {
    frontend::ToolMenu& m = state.current();
    // currentTool decides whose sub-tools fill the column.
    const frontend::Tool& t = m.tools[static_cast<size_t>(m.currentTool)];
    for (int i = 0; i < kButtons; ++i) {
        QToolButton* b = subTools_[static_cast<size_t>(i)];
        const frontend::SubTool& s = t.subTools[static_cast<size_t>(i)];
        b->setIcon(StripCell(subToolStrip_, t.subPictureBase + i));
        b->setEnabled(s.enabled);
        b->setToolTip(QString::fromStdString(s.hint));
        b->setProperty("group", s.group);
        b->setVisible(s.enabled);
        // A sub-tool is shown checked only when it is both enabled and pressed.
        b->setChecked(s.enabled && s.pressed);
    }
}

bool ToolPanels::eventFilter(QObject* watched, QEvent* event) {
    // Only Enter events are handled, and returning false lets the widget still receive them. Each
    // match on a button or panel emits its own signal.
    if (event->type() != QEvent::Enter) return QObject::eventFilter(watched, event);
    for (int i = 0; i < kButtons; ++i) {
        if (watched == tools_[static_cast<size_t>(i)]) emit toolHovered(i);
        if (watched == subTools_[static_cast<size_t>(i)]) emit subToolHovered(i);
    }
    if (watched == toolPanel_ || watched == subToolPanel_) emit backgroundHovered();
    return false;
}

}  // namespace qor::widgets
