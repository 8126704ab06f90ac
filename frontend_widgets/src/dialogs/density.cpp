/*
 * Two modal dialogs let the user pick a contour density with a horizontal scroll bar and a label
 * that shows what the current position stands for. The isotherm dialog converts between the
 * caller's step and a bar position through density_, which is built from the temperature unit, and
 * offers a Default button. The isoline dialog uses the bar position itself as the density and
 * labels it with a value computed from the field range. ShowIsothermDensity and ShowIsolineDensity
 * create the dialog on the main frame, run it modally and return a value only when it was
 * accepted, otherwise an empty optional.
 */
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "qor/platform/number_text.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/qt_services.h"
#include "qor/widgets/shared_dialogs.h"

namespace qor::widgets {

namespace {

QScrollBar* Bar(QWidget* parent, int minimum, int maximum, int small, int large) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName("HSB_Value");
    bar->setRange(minimum, maximum);
    bar->setSingleStep(small);
    bar->setPageStep(large);
    bar->setMinimumWidth(240);
    return bar;
}

QLabel* ValueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName("SSP_Value");
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(90);
    return label;
}

}  // namespace

IsothermDensityDialog::IsothermDensityDialog(int32_t step, int temperatureUnit, QWidget* parent)
    : AnalyzerDialog(parent), density_(temperatureUnit) {
    setObjectName("DensityFRM");
    setWindowTitle(tr("Isotherms' Density"));
    SetTag(this, 3954);
    bar_ = Bar(this, density_.minimum(), density_.maximum(), density_.smallStep(),
               density_.largeStep());
    label_ = ValueLabel(this);
    // The label handler is connected before the bar is moved to the caller's step so that move
    // updates the label.
    connect(bar_, &QScrollBar::valueChanged, this, [this](int position) {
        label_->setText(QString::fromStdString(density_.Label(position)));
    });
    bar_->setValue(density_.PositionFromStep(step));
    // Set explicitly as well, because setValue emits valueChanged only when the value changes: if
    // the step maps to the range minimum the bar already holds, no signal fires.
    label_->setText(QString::fromStdString(density_.Label(bar_->value())));

    QPushButton* byDefaultButton = Button("Default", "Default", 99519);
    QPushButton* acceptButton = Button("Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Cancel", "Cancel", 99388);
    connect(byDefaultButton, &QPushButton::clicked, this,
            [this] { bar_->setValue(density_.defaultPosition()); });
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(bar_, 1);
    row->addWidget(label_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(byDefaultButton);
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addLayout(buttons);
}

int32_t IsothermDensityDialog::step() const {
    // The step is recomputed from the bar's position each time it is asked for, not stored.
    return density_.StepFromPosition(bar_->value());
}

std::optional<int32_t> ShowIsothermDensity(MainFrame& frame, int32_t step, int temperatureUnit) {
    auto* dialog = new IsothermDensityDialog(step, temperatureUnit, &frame);
    dialog->onHelp = [&frame] { frame.ShowCurrentHelp(); };
    std::optional<int32_t> accepted;
    // The accepted handler copies the step into the local optional; on Cancel it stays empty, and
    // that empty value is what the caller gets.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [&accepted, dialog] { accepted = dialog->step(); });
    frame.ShowModalDialog(dialog);
    return accepted;
}

IsolineDensityDialog::IsolineDensityDialog(int32_t density, double fieldMin, double fieldMax,
                                           std::function<std::string(double)> formatValue,
                                           QWidget* parent)
    : AnalyzerDialog(parent) {
    using frontend::IsolineDensity;
    setObjectName("EMADENS");
    setWindowTitle(tr("Isoline's Density"));
    SetTag(this, 4353);
    auto* frame = new QGroupBox(tr("Density: "), this);
    frame->setObjectName("F_Density");
    SetTag(frame, 43140);
    bar_ = Bar(frame, IsolineDensity::kMinimum, IsolineDensity::kMaximum,
               IsolineDensity::kSmallStep, IsolineDensity::kLargeStep);
    label_ = ValueLabel(frame);
    // opening is true only for the first label, so LabelValue can tell the opening display from
    // later bar moves; with no formatValue the value is shown as fixed text with six decimals.
    const auto show = [this, fieldMin, fieldMax, formatValue](int position, bool opening) {
        const double value = IsolineDensity::LabelValue(position, fieldMin, fieldMax, opening);
        label_->setText(
            QString::fromStdString(formatValue ? formatValue(value) : numbers::fixed(value, 6)));
    };
    // A stored density outside the bar's range opens at the nearer end, e.g. a value above
    // kMaximum opens at kMaximum.
    bar_->setValue(
        std::clamp<int32_t>(density, IsolineDensity::kMinimum, IsolineDensity::kMaximum));
    // Shown before valueChanged is connected, so this is the only call made with opening set.
    show(bar_->value(), true);
    connect(bar_, &QScrollBar::valueChanged, this, [show](int position) { show(position, false); });

    QPushButton* acceptButton = Button("Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Cancel", "Cancel", 99388);
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(bar_, 1);
    row->addWidget(label_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(frame);
    column->addLayout(buttons);
}

int32_t IsolineDensityDialog::density() const {
    // The density is the raw bar position; no conversion is applied.
    return bar_->value();
}

std::optional<int32_t> ShowIsolineDensity(MainFrame& frame, int32_t density, double fieldMin,
                                          double fieldMax,
                                          std::function<std::string(double)> formatValue) {
    auto* dialog =
        new IsolineDensityDialog(density, fieldMin, fieldMax, std::move(formatValue), &frame);
    dialog->onHelp = [&frame] { frame.ShowCurrentHelp(); };
    std::optional<int32_t> accepted;
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [&accepted, dialog] { accepted = dialog->density(); });
    frame.ShowModalDialog(dialog);
    return accepted;
}

}  // namespace qor::widgets
