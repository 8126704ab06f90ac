/*
 * Builds a single row of view settings (an editable zoom box, two magnify buttons, a redraw
 * button, a zoom-mode list, a grid check box, grid and snap boxes, an angle field, and a caption
 * with a stretching read-out) and turns user actions on them into the panel's own signals. The
 * owner fills the lists and texts from a frontend::ViewState through FillLists, ShowZoom,
 * ShowSteps and ShowAngleSnap. It reads typed text back with zoomText, stepText and angleSnapText.
 * The edited_ flags record typing since the last Show call: slot 0 is the zoom box, slots 1 and 2
 * are the grid and snap boxes. A listener uses them to tell a real edit from a bare loss of focus.
 * Updates made by the program block the widgets' signals so they do not come back as user input.
 */
#include "qor/widgets/settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "qor/kernel/kernel.h"
#include "qor/widgets/qt_services.h"

namespace qor::widgets {

namespace {

// Maximum pixel width of the angle-snap field; the read-out, not this field, takes the row's spare
// width.
constexpr int kAngleSnapWidth = 70;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// NoInsert keeps typed values out of the list, so typing never grows it; the typed text is read
// back through currentText instead.
QComboBox* EditableBox(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

}  // namespace

// Widgets are added left to right in creation order, so this order is the visible layout; a
// readoutNumber of 0 leaves the caption untagged.
SettingsPanel::SettingsPanel(const std::string& readoutLabel, int readoutNumber,
                             bool magnifyOnRelease, QWidget* parent)
    : QWidget(parent) {
    setObjectName("F_MenuPan");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    zoomCombo_ = EditableBox("ZoomCombo", this);
    row->addWidget(zoomCombo_);
    // Index 0 is the "+" button and index 1 the "-" button; magnifyPressed carries this index.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("cmdMagnify(%1)").arg(i));
        b->setText(i == 0 ? "+" : "-");
        magnify_[static_cast<size_t>(i)] = b;
        row->addWidget(b);
    }
    redrawButton_ = new QPushButton(tr("Redra&w"), this);
    redrawButton_->setObjectName("RedrawBtn");
    row->addWidget(redrawButton_);
    zoomMode_ = new QComboBox(this);
    zoomMode_->setObjectName("ZoomMode");
    row->addWidget(zoomMode_);
    gridCheck_ = new QCheckBox(tr("Grid:"), this);
    gridCheck_->setObjectName("GridCheck3D");
    row->addWidget(gridCheck_);
    // Index 0 is the grid box and index 1 the snap box; only the snap box gets its own "Snap:"
    // label, while the grid box follows the "Grid:" check box.
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            auto* snap = new QLabel(tr("Snap:"), this);
            snap->setObjectName("L_Snap");
            row->addWidget(snap);
        }
        gridSnap_[static_cast<size_t>(i)] = EditableBox(QString("F_GridSnap(%1)").arg(i), this);
        row->addWidget(gridSnap_[static_cast<size_t>(i)]);
    }
    auto* angleLabel = new QLabel(tr("Angle:"), this);
    angleLabel->setObjectName("L_AngleSnap");
    row->addWidget(angleLabel);
    angleSnap_ = new QLineEdit(this);
    angleSnap_->setObjectName("F_AngleSnap");
    angleSnap_->setMaximumWidth(kAngleSnapWidth);
    row->addWidget(angleSnap_);
    auto* caption = new QLabel(q(readoutLabel), this);
    caption->setObjectName("L_TempMsg");
    if (readoutNumber) SetTag(caption, readoutNumber);
    row->addWidget(caption);
    readout_ = new QLabel(this);
    readout_->setObjectName("F_TempMsg");
    // Stretch factor 1 gives the read-out all of the row's spare width.
    row->addWidget(readout_, 1);
    // Runs after every control exists, because connectControls dereferences all of them.
    connectControls(magnifyOnRelease);
}

// magnifyOnRelease chooses whether a magnify button fires on release or as soon as it is pressed;
// either way magnifyPressed gets the button's index.
void SettingsPanel::connectControls(bool magnifyOnRelease) {
    for (int i = 0; i < 2; ++i) {
        QToolButton* b = magnify_[static_cast<size_t>(i)];
        if (magnifyOnRelease)
            connect(b, &QToolButton::released, this, [this, i] { emit magnifyPressed(i); });
        else
            connect(b, &QToolButton::pressed, this, [this, i] { emit magnifyPressed(i); });
    }
    connect(redrawButton_, &QPushButton::clicked, this, &SettingsPanel::redrawPressed);
    connect(zoomMode_, &QComboBox::activated, this, &SettingsPanel::zoomModeChosen);
    // Picking a list item emits zoomEntered(true); finishing typing emits zoomEntered(false), and
    // the listener then checks edited(0) to see whether anything was typed.
    connect(zoomCombo_, &QComboBox::activated, this, [this](int) { emit zoomEntered(true); });
    // textEdited fires only for typing, not for setEditText, so the flag stays false after
    // ShowZoom.
    connect(zoomCombo_->lineEdit(), &QLineEdit::textEdited, this, [this] { edited_[0] = true; });
    connect(zoomCombo_->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { emit zoomEntered(false); });
    for (int i = 0; i < 2; ++i) {
        QComboBox* box = gridSnap_[static_cast<size_t>(i)];
        connect(box, &QComboBox::activated, this, [this, i](int) { emit stepEntered(i, true); });
        // The flag index is offset by one because slot 0 belongs to the zoom box.
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, i] { edited_[static_cast<size_t>(i) + 1] = true; });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [this, i] { emit stepEntered(i, false); });
    }
    connect(angleSnap_, &QLineEdit::editingFinished, this, &SettingsPanel::angleSnapEntered);
    connect(gridCheck_, &QCheckBox::toggled, this, &SettingsPanel::gridToggled);
}

// The item order defines the index: 0 Current, 1 Center, 2 Board, 3 Component. SetZoomMode and
// zoomModeChosen use these indices.
void SettingsPanel::FillZoomModes() {
    zoomMode_->clear();
    zoomMode_->addItems({tr("Current"), tr("Center"), tr("Board"), tr("Component")});
}

void SettingsPanel::SetZoomMode(int index) {
    zoomMode_->setCurrentIndex(index);
}

void SettingsPanel::FillLists(const frontend::ViewState& state) {
    // Signals are blocked while a list is rebuilt. Each item's text is formatted in the state's
    // current unit, and the raw step value is stored as the item's data.
    const auto fill = [&](QComboBox* box, const std::vector<int32_t>& entries) {
        const QSignalBlocker block(box);
        box->clear();
        for (int32_t v : entries) box->addItem(q(state.StepText(v)), v);
    };
    fill(zoomCombo_, frontend::ZoomTableEntries(E_SysTable(K_SYSTABLE_ZOOM), state.unit()));
    fill(gridSnap_[0], frontend::StepTableEntries(E_SysTable(K_SYSTABLE_GRID), state.unit()));
    fill(gridSnap_[1], frontend::StepTableEntries(E_SysTable(K_SYSTABLE_SNAP), state.unit()));
    // The edit texts are set again after refilling, because clear empties them.
    ShowZoom(state);
    ShowSteps(state);
}

void SettingsPanel::ShowZoom(const frontend::ViewState& state) {
    // Clearing the flag after setting the text means a later editingFinished without typing is
    // ignored by the listener.
    const QSignalBlocker block(zoomCombo_);
    zoomCombo_->setEditText(q(state.ZoomText()));
    edited_[0] = false;
}

void SettingsPanel::ShowSteps(const frontend::ViewState& state) {
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker block(gridSnap_[static_cast<size_t>(i)]);
        gridSnap_[static_cast<size_t>(i)]->setEditText(
            q(state.StepText(i == 0 ? state.gridStep : state.snapStep)));
        edited_[static_cast<size_t>(i) + 1] = false;
    }
    ShowAngleSnap(state);
}

void SettingsPanel::ShowAngleSnap(const frontend::ViewState& state) {
    angleSnap_->setText(q(state.AngleSnapText()));
}

void SettingsPanel::SetGridChecked(bool on) {
    const QSignalBlocker block(gridCheck_);
    gridCheck_->setChecked(on);
}

void SettingsPanel::SetReadout(const std::string& text) {
    readout_->setText(q(text));
}

// For an editable box this is the line-edit text, so it returns what was typed, not necessarily a
// list entry.
std::string SettingsPanel::zoomText() const {
    return zoomCombo_->currentText().toStdString();
}

// at() throws std::out_of_range for any which other than 0 or 1.
std::string SettingsPanel::stepText(int which) const {
    return gridSnap_.at(static_cast<size_t>(which))->currentText().toStdString();
}

std::string SettingsPanel::angleSnapText() const {
    return angleSnap_->text().toStdString();
}

}  // namespace qor::widgets
