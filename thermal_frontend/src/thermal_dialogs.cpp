/*
 * Qt dialogs for the board, cooling, environment and component parameters and a table of
 * components, each a thin layer over its form. Each parameter dialog builds its widgets, connects
 * their signals to the form's setters, and calls fill() to push the form's values back into the
 * widgets; a filling_ or typed_ flag keeps those programmatic updates from counting as user edits.
 * Accept and Cancel end a dialog through QDialog's accept and reject, and Default resets the form
 * and refills. The component table shows one row per component and hands a clicked one to an edit
 * callback, rewriting its row from a reread callback when the edit is accepted.
 */
#include "qor/thermal/thermal_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qor/frontend/localization.h"
#include "qor/widgets/qt_services.h"

namespace qor::thermal {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A number of 0 means the caption gets no tag.
QLabel* Caption(QWidget* parent, const char* text, int number) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (number) widgets::SetTag(l, number);
    return l;
}

QGroupBox* Frame(QWidget* parent, const char* name, const char* text, int number) {
    auto* g = new QGroupBox(QString::fromUtf8(text), parent);
    g->setObjectName(name);
    if (number) widgets::SetTag(g, number);
    return g;
}

QLineEdit* Box(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(110);
    return e;
}

// The leading stretch pushes the buttons to the right edge, in the order given.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace

// ---- BParamFRM
// ------------------------------------------------------------------------------------

BoardParametersDialog::BoardParametersDialog(const BoardParameters& record, int lengthUnit,
                                             QWidget* parent)
    : AnalyzerDialog(parent), form_(record, lengthUnit) {
    setObjectName("BParamFRM");
    setWindowTitle(tr("Board parameters"));
    struct BarCaption {
        const char* text;
        int number;
    };
    // Indexed by Bar like the form's name tables; the number beside each caption is the tag set on
    // its label.
    constexpr BarCaption kCaptions[BoardForm::kBars] = {{"Board emissivity coefficient:", 3917},
                                                        {"Board thickness:", 3921},
                                                        {"Insulator thermal conductivity:", 3952},
                                                        {"Surface fraction of Cu:", 3994},
                                                        {"Total Cu thickness:", 39114}};
    auto* grid = new QGridLayout;
    for (int b = 0; b < BoardForm::kBars; ++b) {
        const auto bar = BoardForm::Bar(b);
        auto* s = new QScrollBar(Qt::Horizontal, this);
        s->setObjectName(BoardForm::kBarNames[b]);
        s->setRange(BoardForm::Minimum(bar), BoardForm::Maximum(bar));
        s->setSingleStep(1);
        s->setPageStep(BoardForm::kLargeStep);
        s->setMinimumWidth(200);
        auto* l = new QLabel(this);
        l->setObjectName(BoardForm::kLabelNames[b]);
        l->setMinimumWidth(90);
        bars_[static_cast<size_t>(b)] = s;
        labels_[static_cast<size_t>(b)] = l;
        grid->addWidget(Caption(this, kCaptions[b].text, kCaptions[b].number), b, 0);
        grid->addWidget(s, b, 1);
        grid->addWidget(l, b, 2);
        // Moving a bar snaps the form's value to that step and relabels it at once; setValue in
        // fill() also comes through here, which only stores again the value already shown.
        connect(s, &QScrollBar::valueChanged, this, [this, bar, l](int position) {
            form_.SetPosition(bar, position);
            l->setText(Q(form_.Label(bar)));
        });
    }
    QGroupBox* orient = Frame(this, "F_Orientation", "Board orientation: ", 3919);
    auto* orientRow = new QHBoxLayout(orient);
    constexpr BarCaption kOrient[2] = {{"Horizontal", 991462}, {"Vertical", 991390}};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kOrient[i].text), orient);
        r->setObjectName(QString("F_Orient(%1)").arg(i));
        widgets::SetTag(r, kOrient[i].number);
        orientRow->addWidget(r);
        orientation_[static_cast<size_t>(i)] = r;
        // toggled fires for the button being unchecked as well; only the newly checked one sets
        // the orientation.
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) form_.SetOrientation(i);
        });
    }
    QPushButton* byDefault = Button("Default", "Default", 99519);
    QPushButton* acceptButton = Button("Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Cancel", "Cancel", 99388);
    connect(byDefault, &QPushButton::clicked, this, [this] {
        form_.Default();
        fill();
    });
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(orient);
    column->addLayout(ButtonRow({byDefault, acceptButton, cancelButton}));
    fill();
}

void BoardParametersDialog::fill() {
    for (int b = 0; b < BoardForm::kBars; ++b) {
        const auto bar = BoardForm::Bar(b);
        bars_[static_cast<size_t>(b)]->setValue(form_.Position(bar));
        labels_[static_cast<size_t>(b)]->setText(Q(form_.Label(bar)));
    }
    // The form's orientation picks one of the two radio buttons, so it has to be 0 or 1 here.
    orientation_[static_cast<size_t>(form_.orientation())]->setChecked(true);
}

// ---- CoolFRM
// --------------------------------------------------------------------------------------

CoolingParametersDialog::CoolingParametersDialog(const CoolingParameters& record, int lengthUnit,
                                                 QWidget* parent)
    : AnalyzerDialog(parent), form_(record, lengthUnit) {
    setObjectName("CoolFRM");
    setWindowTitle(tr("Cooling parameters"));
    QGroupBox* direction = Frame(this, "F_CDirection", "Cooling direction: ", 3938);
    auto* directionRow = new QHBoxLayout(direction);
    struct Option {
        const char* text;
        int number;
    };
    constexpr Option kDirections[CoolingForm::kDirections] = {
        {"None", 99958}, {"Left", 3959}, {"Right", 3986}, {"Down", 99585}, {"Up", 39135}};
    for (int i = 0; i < CoolingForm::kDirections; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kDirections[i].text), direction);
        r->setObjectName(QString("Opt_CDirection(%1)").arg(i));
        widgets::SetTag(r, kDirections[i].number);
        directionRow->addWidget(r);
        directions_[static_cast<size_t>(i)] = r;
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            // Only a user choice counts as a change: fill() checking the stored direction returns
            // early.
            if (!on || filling_) return;
            form_.SetDirection(i);
            changed();
        });
    }
    QGroupBox* air = Frame(this, "F_AirVelocity", "Air velocity: ", 3911);
    velocity_ = new QScrollBar(Qt::Horizontal, air);
    velocity_->setObjectName("HS_AirVelocity");
    velocity_->setRange(0, CoolingForm::kVelocityMaximum);
    velocity_->setPageStep(CoolingForm::kLargeStep);
    velocity_->setMinimumWidth(200);
    velocityLabel_ = new QLabel(air);
    velocityLabel_->setObjectName("Pan_AirVelocity");
    velocityLabel_->setMinimumWidth(90);
    auto* airRow = new QHBoxLayout(air);
    airRow->addWidget(velocity_, 1);
    airRow->addWidget(velocityLabel_);
    // The label follows the bar even during fill(), but only a user move makes Accept appear.
    connect(velocity_, &QScrollBar::valueChanged, this, [this](int position) {
        form_.SetVelocityPosition(position);
        velocityLabel_->setText(Q(form_.VelocityLabel()));
        if (!filling_) changed();
    });
    QGroupBox* fan = Frame(this, "F_FanDist", "Distance of Fan from Board edge: ", 39122);
    distance_ = Box(fan, "txtFanDist");
    auto* fanRow = new QHBoxLayout(fan);
    fanRow->addWidget(distance_);
    // textEdited comes only from typing, not from setText, so filling the box never shows Accept.
    connect(distance_, &QLineEdit::textEdited, this, [this] { changed(); });
    // On focus loss or Enter the text is parsed, clamped and rounded by the form and shown again
    // with two decimals; setText also clears the modified flag that Accept checks.
    connect(distance_, &QLineEdit::editingFinished, this, [this] {
        form_.SetFanDistanceText(distance_->text().toStdString());
        distance_->setText(Q(form_.FanDistanceText(false)));
    });

    QPushButton* byDefault = Button("Default", "Default", 99519);
    accept_ = Button("Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Cancel", "Cancel", 99388);
    connect(byDefault, &QPushButton::clicked, this, [this] {
        form_.Default();
        // fill(false) shows an inch distance with two decimals, as after an edit.
        fill(false);
        changed();  // defaults are a change the user may accept
    });
    connect(accept_, &QPushButton::clicked, this, [this] {
        // A distance still being typed counts.
        if (distance_->isModified()) {
            form_.SetFanDistanceText(distance_->text().toStdString());
            distance_->setModified(false);
        }
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(direction);
    column->addWidget(air);
    column->addWidget(fan);
    column->addLayout(ButtonRow({byDefault, accept_, cancelButton}));
    // fill(true) uses the one-decimal opening format for inches.
    fill(true);
    // Accept stays hidden until the first change, so an untouched dialog can only be cancelled or
    // defaulted.
    accept_->setVisible(false);
}

void CoolingParametersDialog::fill(bool opening) {
    // While set, the direction and velocity handlers do not call changed(); setModified(false)
    // keeps a refilled distance from being parsed again on Accept.
    filling_ = true;
    directions_[static_cast<size_t>(form_.direction())]->setChecked(true);
    velocity_->setValue(form_.velocityPosition());
    velocityLabel_->setText(Q(form_.VelocityLabel()));
    distance_->setText(Q(form_.FanDistanceText(opening)));
    distance_->setModified(false);
    filling_ = false;
}

void CoolingParametersDialog::changed() {
    accept_->setVisible(true);
}

// ---- TempFRM
// --------------------------------------------------------------------------------------

EnvironmentDialog::EnvironmentDialog(const TemperatureParameters& record, int lengthUnit,
                                     int temperatureUnit, const int32_t* gridTable,
                                     std::function<void()> beep, QWidget* parent)
    : AnalyzerDialog(parent),
      form_(record, lengthUnit, temperatureUnit),
      lengthUnit_(lengthUnit),
      choices_(EnvironmentForm::RasterChoices(gridTable, lengthUnit)),
      beep_(std::move(beep)) {
    setObjectName("TempFRM");
    setWindowTitle(tr("Environmental parameters"));
    auto* grid = new QGridLayout;
    int row = 0;
    raster_ = new QComboBox(this);
    raster_->setObjectName("Combo_Raster");
    // Editable so any step can be typed; NoInsert keeps typed text out of the list, which stays
    // the grid table's choices.
    raster_->setEditable(true);
    raster_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& c : choices_) raster_->addItem(Q(c));
    grid->addWidget(Caption(this, "Raster:", 3985), row, 0);
    grid->addWidget(raster_, row++, 1);
    // activated fires for every pick from the list, even of the item already shown.
    connect(raster_, &QComboBox::activated, this,
            [this](int index) { rasterEntered(raster_->itemText(index)); });
    connect(raster_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Only text the user changed is checked, so leaving the box untouched never beeps.
        if (raster_->lineEdit()->isModified()) rasterEntered(raster_->currentText());
    });

    struct BoxCaption {
        const char* text;
        int number;
    };
    constexpr BoxCaption kCaptions[EnvironmentForm::kTemperatures] = {
        {"Ambient temperature:", 3912},
        {"Upper limit:", 39117},
        {"Lower limit:", 3967},
        {"Maximal:", 39134},
        {"Minimal:", 39133}};
    // Each temperature gets its own row widget so a whole row, caption included, can be hidden;
    // boxes_ and rows_ are indexed by Temperature although rows are added out of that order.
    const auto addBox = [&](int i) {
        auto* holder = new QWidget(this);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(Caption(holder, kCaptions[i].text, kCaptions[i].number));
        QLineEdit* box = Box(holder, EnvironmentForm::kBoxNames[i]);
        line->addWidget(box);
        boxes_[static_cast<size_t>(i)] = box;
        rows_[static_cast<size_t>(i)] = holder;
        const auto which = EnvironmentForm::Temperature(i);
        // Marks the box as typed so its next editingFinished is applied.
        connect(box, &QLineEdit::textEdited, this,
                [this, i] { typed_[static_cast<size_t>(i)] = true; });
        // An untouched box is not applied, since parsing its shown, rounded text back would alter
        // the stored Celsius value in Fahrenheit mode. After applying, the box shows the stored
        // value in the form's format.
        connect(box, &QLineEdit::editingFinished, this, [this, i, which, box] {
            if (!typed_[static_cast<size_t>(i)]) return;
            typed_[static_cast<size_t>(i)] = false;
            form_.SetText(which, box->text().toStdString());
            box->setText(Q(form_.Text(which)));
        });
        grid->addWidget(holder, row++, 0, 1, 2);
    };
    addBox(EnvironmentForm::Ambient);
    scaleMode_ = new QComboBox(this);
    scaleMode_->setObjectName("Combo_SMode");
    scaleMode_->addItems({"Automatic", "Manual"});
    grid->addWidget(Caption(this, "Scaling mode:", 3988), row, 0);
    grid->addWidget(scaleMode_, row++, 1);
    addBox(EnvironmentForm::UpperLimit);
    addBox(EnvironmentForm::LowerLimit);
    windowMode_ = new QComboBox(this);
    windowMode_->setObjectName("Combo_TMode");
    windowMode_->addItems({"OFF", "ON"});
    grid->addWidget(Caption(this, "Temperature window:", 3997), row, 0);
    grid->addWidget(windowMode_, row++, 1);
    addBox(EnvironmentForm::WindowMaximum);
    addBox(EnvironmentForm::WindowMinimum);
    // The upper and lower limit rows are visible only while the form reports manual scaling.
    connect(scaleMode_, &QComboBox::currentIndexChanged, this, [this](int mode) {
        form_.SetScaleMode(mode);
        rows_[EnvironmentForm::UpperLimit]->setVisible(form_.manualScale());
        rows_[EnvironmentForm::LowerLimit]->setVisible(form_.manualScale());
    });
    // The window bound rows are visible only while the form reports the window on.
    connect(windowMode_, &QComboBox::currentIndexChanged, this, [this](int mode) {
        form_.SetWindowMode(mode);
        rows_[EnvironmentForm::WindowMaximum]->setVisible(form_.windowOn());
        rows_[EnvironmentForm::WindowMinimum]->setVisible(form_.windowOn());
    });

    QPushButton* byDefault = Button("Default", "Default", 99519);
    QPushButton* acceptButton = Button("Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Cancel", "Cancel", 99388);
    connect(byDefault, &QPushButton::clicked, this, [this] {
        form_.Default();
        fill();
    });
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(ButtonRow({byDefault, acceptButton, cancelButton}));
    fill();
}

void EnvironmentDialog::fill() {
    // setModified(false) keeps the next focus loss from checking the shown raster again.
    raster_->setEditText(Q(form_.RasterText()));
    raster_->lineEdit()->setModified(false);
    for (int i = 0; i < EnvironmentForm::kTemperatures; ++i) {
        boxes_[static_cast<size_t>(i)]->setText(Q(form_.Text(EnvironmentForm::Temperature(i))));
        typed_[static_cast<size_t>(i)] = false;
    }
    // Visibility is also set directly because setCurrentIndex emits nothing when the index does
    // not change, as when an automatic scale leaves index 0.
    const bool manual = form_.manualScale(), window = form_.windowOn();
    scaleMode_->setCurrentIndex(manual ? 1 : 0);
    windowMode_->setCurrentIndex(window ? 1 : 0);
    rows_[EnvironmentForm::UpperLimit]->setVisible(manual);
    rows_[EnvironmentForm::LowerLimit]->setVisible(manual);
    rows_[EnvironmentForm::WindowMaximum]->setVisible(window);
    rows_[EnvironmentForm::WindowMinimum]->setVisible(window);
}

void EnvironmentDialog::rasterEntered(const QString& text) {
    // A refused text beeps when a beep was given, and the box is reset to the form's current step
    // in every case, so invalid text never stays visible.
    if (!form_.SetRasterText(text.toStdString()) && beep_) beep_();
    raster_->setEditText(Q(form_.RasterText()));
    raster_->lineEdit()->setModified(false);
}

// ---- CParamFRM
// ------------------------------------------------------------------------------------

ComponentParametersDialog::ComponentParametersDialog(
    const ComponentParameters& record, const std::string& caption, int lengthUnit,
    int temperatureUnit, std::function<std::optional<DeviceRecord>()> lookup,
    std::function<void(int)> report, QWidget* parent)
    : AnalyzerDialog(parent),
      form_(record, lengthUnit, temperatureUnit),
      lookup_(std::move(lookup)),
      report_(std::move(report)) {
    setObjectName("CParamFRM");
    setWindowTitle(Q(caption));
    auto* grid = new QGridLayout;
    package_ = new QComboBox(this);
    package_->setObjectName("Com_PType");
    // Rows follow PackageNames, matching packageIndex and SetPackageIndex.
    for (std::string_view name : PackageNames()) package_->addItem(Q(std::string(name)));
    grid->addWidget(Caption(this, "Package type:", 3976), 0, 0);
    grid->addWidget(package_, 0, 1);
    connect(package_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // index is -1 when the combo holds nothing; during fill() the index comes from the form
        // and must not be written back.
        if (filling_ || index < 0) return;
        form_.SetPackageIndex(index);
    });
    struct BoxCaption {
        const char* text;
        int number;
    };
    // The maximal power carries the caption of its own message (the library viewer's too).
    constexpr BoxCaption kCaptions[5] = {{"Minimal power dissipation:", 3971},
                                         {"Maximal power dissipation:", 3969},
                                         {"Junction-Case thermal resistance:", 3955},
                                         {"Case-Air thermal resistance:", 3927},
                                         {"Power duty cycle:", 3979}};
    // All boxes are made first; the first five go in the main grid below the package row, and the
    // fan, heatsink and interface boxes go into the cooling frame.
    for (int i = 0; i < ComponentForm::kEntries; ++i)
        boxes_[static_cast<size_t>(i)] = Box(this, ComponentForm::kBoxNames[i]);
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(Caption(this, kCaptions[i].text, kCaptions[i].number), i + 1, 0);
        grid->addWidget(boxes_[static_cast<size_t>(i)], i + 1, 1);
    }
    QGroupBox* aids = Frame(this, "F_Cooling", "Cooling Parameters for component:", 39118);
    auto* aidGrid = new QGridLayout(aids);
    fan_ = new QCheckBox(QString::fromUtf8("Fan Speed (Linear Airflow) :"), aids);
    fan_->setObjectName("chkFan");
    widgets::SetTag(fan_, 39120);
    heatsink_ = new QCheckBox(QString::fromUtf8("Thermal Resistance of Heatsink :"), aids);
    heatsink_->setObjectName("chkHeatsink");
    widgets::SetTag(heatsink_, 39119);
    interface_ =
        new QCheckBox(QString::fromUtf8("Thermal Resistance of Interface material :"), aids);
    interface_->setObjectName("chkInfacemat");
    widgets::SetTag(interface_, 39121);
    aidGrid->addWidget(fan_, 0, 0);
    aidGrid->addWidget(boxes_[ComponentForm::Fan], 0, 1);
    aidGrid->addWidget(heatsink_, 1, 0);
    aidGrid->addWidget(boxes_[ComponentForm::Heatsink], 1, 1);
    aidGrid->addWidget(interface_, 2, 0);
    aidGrid->addWidget(boxes_[ComponentForm::Interface], 2, 1);
    for (int i = 0; i < ComponentForm::kEntries; ++i) {
        QLineEdit* box = boxes_[static_cast<size_t>(i)];
        // Every finished edit refills all boxes, so clamping is seen at once: a minimum power
        // typed above the maximum shows the maximum.
        connect(box, &QLineEdit::editingFinished, this, [this, i, box] {
            if (filling_) return;
            form_.SetText(ComponentForm::Entry(i), box->text().toStdString());
            fill();
        });
    }
    // clicked, unlike toggled, comes only from the user, so fill()'s setChecked calls do not
    // re-enter; the member pointer picks the form setter, and fill() then shows its side effects,
    // such as the interface clearing when the heatsink goes off.
    const auto onCheck = [this](QCheckBox* box, void (ComponentForm::*set)(bool)) {
        connect(box, &QCheckBox::clicked, this, [this, set](bool on) {
            (form_.*set)(on);
            fill();
        });
    };
    onCheck(fan_, &ComponentForm::SetFan);
    onCheck(heatsink_, &ComponentForm::SetHeatsink);
    onCheck(interface_, &ComponentForm::SetInterface);

    QPushButton* byDefault = Button("Default", "Default", 99519);
    QPushButton* acceptButton = Button("Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Cancel", "Cancel", 99388);
    connect(byDefault, &QPushButton::clicked, this, [this] {
        // With no lookup, or when it finds no device, the form takes its fixed defaults.
        form_.Default(lookup_ ? lookup_() : std::nullopt);
        fill();
    });
    connect(acceptButton, &QPushButton::clicked, this, [this] {
        // A nonzero code is a message number from Check(); it goes to report_ and the dialog stays
        // open for correction.
        if (const int code = form_.Check()) {
            if (report_) report_(code);
            return;
        }
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(aids);
    column->addLayout(ButtonRow({byDefault, acceptButton, cancelButton}));
    fill();
}

void ComponentParametersDialog::fill() {
    filling_ = true;
    package_->setCurrentIndex(form_.packageIndex());
    for (int i = 0; i < ComponentForm::kEntries; ++i)
        boxes_[static_cast<size_t>(i)]->setText(Q(form_.Text(ComponentForm::Entry(i))));
    fan_->setChecked(form_.fanOn());
    heatsink_->setChecked(form_.heatsinkOn());
    interface_->setChecked(form_.interfaceOn());
    // Each value box is editable only while its aid is on.
    boxes_[ComponentForm::Fan]->setEnabled(form_.fanOn());
    boxes_[ComponentForm::Heatsink]->setEnabled(form_.heatsinkOn());
    // The interface checkbox is usable only while a heatsink is on, matching SetInterface.
    interface_->setEnabled(form_.heatsinkOn());
    boxes_[ComponentForm::Interface]->setEnabled(form_.interfaceOn());
    filling_ = false;
}

// ---- THMINFO
// --------------------------------------------------------------------------------------

ComponentTableDialog::ComponentTableDialog(std::vector<ComponentRow> rows,
                                           std::function<bool(int32_t)> edit,
                                           std::function<ComponentRow(int32_t)> reread,
                                           QWidget* parent)
    : AnalyzerDialog(parent), edit_(std::move(edit)), reread_(std::move(reread)) {
    setObjectName("THMINFO");
    setWindowTitle(tr("Components thermal parameters"));
    widgets::SetTag(this, 3937);
    // Rows are sorted before the table is built, so table row r + 1 shows the r-th sorted
    // component.
    SortRows(rows);
    // One extra row at the top holds the column titles; the widget's own headers are hidden.
    grid_ = new QTableWidget(static_cast<int>(rows.size()) + 1, 4, this);
    grid_->setObjectName("Grid_Components");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click selects a whole row, one at a time, and no cell can be edited in place.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    struct Header {
        const char* text;
        int number;
    };
    constexpr Header kHeaders[4] = {{"For Component:", 3946},
                                    {"In library:", 3948},
                                    {"Set from lib.", 3990},
                                    {"Set by user", 3989}};
    for (int c = 0; c < 4; ++c) {
        auto* item =
            new QTableWidgetItem(Q(frontend::LocalText(kHeaders[c].text, kHeaders[c].number)));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(0, c, item);
    }
    const QFontMetrics metrics(grid_->font());
    // The name column fits fifteen 'D' characters; the other three are widened to 1.8 times their
    // default width.
    grid_->setColumnWidth(0, metrics.horizontalAdvance(QString(15, 'D')));
    for (int c = 1; c < 4; ++c)
        grid_->setColumnWidth(c, static_cast<int>(grid_->columnWidth(c) * 1.8));
    for (size_t r = 0; r < rows.size(); ++r) setRow(static_cast<int>(r) + 1, rows[r]);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { ChooseRow(row); });
    QPushButton* close = Button("Close", "Close", 99422);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grid_, 1);
    column->addLayout(ButtonRow({close}));
    // The three value columns share one width, so the window width is computed from the first two
    // plus a margin.
    resize(grid_->columnWidth(0) + 3 * grid_->columnWidth(1) + 40, 360);
}

void ComponentTableDialog::setRow(int row, const ComponentRow& component) {
    const std::array<std::string, 4> cells = RowCells(component);
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(Q(cells[static_cast<size_t>(c)]));
        // Names stay left-aligned; the other three cells are centered.
        if (c > 0) item->setTextAlignment(Qt::AlignCenter);
        // Each row keeps its component's database index: names may hold any character.
        item->setData(Qt::UserRole, component.component);
        grid_->setItem(row, c, item);
    }
}

void ComponentTableDialog::ChooseRow(int row) {
    // Row 0 holds the titles and is never a component.
    if (row < 1 || row >= grid_->rowCount()) return;
    QTableWidgetItem* name = grid_->item(row, 0);
    if (!name || name->text().isEmpty()) return;
    const int32_t component = name->data(Qt::UserRole).toInt();
    // An index of 0 is treated as no component.
    if (component == 0) return;
    // The table is disabled while edit_ runs so it takes no clicks during the edit, and enabled
    // again whatever the outcome.
    grid_->setEnabled(false);
    const bool accepted = edit_ && edit_(component);
    grid_->setEnabled(true);
    // Only an accepted edit rewrites the row, which keeps its place and is not sorted again.
    if (accepted && reread_) setRow(row, reread_(component));
}

}  // namespace qor::thermal
