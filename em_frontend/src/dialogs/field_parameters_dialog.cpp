/*
 * Builds the field calculation parameters dialog: an editable raster combo filled with the form's
 * presets, a scaling-mode combo and maximum and minimum field edits that are shown only in manual
 * mode. Each entry is handed to form_ to parse, and the widget is then refilled with form_'s text,
 * so the display always shows what form_ holds. Rejected entries emit refused(). Accept closes the
 * dialog only when form_.CanAccept() agrees.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qor/em/dialogs.h"
#include "qor/frontend/localization.h"
#include "qor/widgets/qt_services.h"

namespace qor::em {

using widgets::SetTag;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* Label(QWidget* parent, const char* name, const char* text, int number) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    SetTag(l, number);
    return l;
}

}  // namespace

FieldParametersDialog::FieldParametersDialog(const FieldParameters& record, int unit,
                                             const int32_t* gridTable, QWidget* parent)
    : AnalyzerDialog(parent), form_(record, unit, gridTable) {
    setObjectName("EMAFPARA");
    setWindowTitle(tr("Field Calculation Parameters"));
    SetTag(this, 4350);

    raster_ = new QComboBox(this);
    raster_->setObjectName("Combo_Raster");
    raster_->setEditable(true);
    // Typed rasters are not added to the preset list; they go only to form_.
    raster_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& preset : form_.presets()) raster_->addItem(q(preset));
    // A raster is committed both when chosen from the list and when typing in the combo's edit
    // ends.
    connect(raster_, &QComboBox::textActivated, this, &FieldParametersDialog::rasterEntered);
    connect(raster_->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { rasterEntered(raster_->currentText()); });

    mode_ = new QComboBox(this);
    mode_->setObjectName("Combo_SMode");
    mode_->addItem(q(frontend::LocalText("Automatic", 99234)));
    mode_->addItem(q(frontend::LocalText("Manual", 99871)));
    // Index 0 is Automatic and 1 is Manual, the same mapping showAll uses when setting the current
    // index.
    connect(mode_, &QComboBox::activated, this, [this](int i) {
        form_.SetScaleMode(i);
        showMode();
    });

    maximum_ = new QLineEdit(this);
    maximum_->setObjectName("Text_MaxE");
    minimum_ = new QLineEdit(this);
    minimum_->setObjectName("Text_MinE");
    // The edit is refilled with the form's text after each entry, so invalid input is replaced by
    // the stored value.
    connect(maximum_, &QLineEdit::editingFinished, this, [this] {
        form_.EnterMaximum(maximum_->text().toStdString());
        maximum_->setText(q(form_.maximumText()));
    });
    connect(minimum_, &QLineEdit::editingFinished, this, [this] {
        form_.EnterMinimum(minimum_->text().toStdString());
        minimum_->setText(q(form_.minimumText()));
    });
    maximumLabel_ = Label(this, "Pan_MaxE", "Maximal Field [V/m]:", 4352);
    minimumLabel_ = Label(this, "Pan_MinE", "Minimal Field [V/m]:", 4351);

    auto* grid = new QGridLayout;
    grid->addWidget(Label(this, "L_Raster", "Raster:", 43141), 0, 0);
    grid->addWidget(raster_, 0, 1);
    grid->addWidget(Label(this, "L_SMode", "Scaling mode:", 3988), 1, 0);
    grid->addWidget(mode_, 1, 1);
    grid->addWidget(maximumLabel_, 2, 0);
    grid->addWidget(maximum_, 2, 1);
    grid->addWidget(minimumLabel_, 3, 0);
    grid->addWidget(minimum_, 3, 1);

    QPushButton* accept = Button("Com_Accept", "Accept", 99177);
    QPushButton* cancel = Button("Com_Cancel", "Cancel", 99388);
    QPushButton* byDefault = Button("Com_Default", "Default", 99519);
    // With auto-default off, pressing Enter in an edit commits it rather than clicking Accept.
    for (QPushButton* b : {byDefault, accept, cancel}) b->setAutoDefault(false);
    connect(byDefault, &QPushButton::clicked, this, [this] {
        form_.Default();
        showAll();
    });
    connect(accept, &QPushButton::clicked, this, [this] {
        // When the form cannot accept, the dialog stays open and only refused() is emitted.
        if (!form_.CanAccept()) {
            emit refused();
            return;
        }
        QDialog::accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(byDefault);
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
    showAll();
}

void FieldParametersDialog::rasterEntered(const QString& text) {
    // The combo text is reset to the form's raster text whether or not the entry was taken.
    if (!form_.EnterRaster(text.toStdString())) emit refused();
    raster_->setEditText(q(form_.rasterText()));
}

void FieldParametersDialog::showMode() {
    // The two field edits and their labels are visible only in manual mode.
    const bool manual = form_.manual();
    for (QWidget* w : {static_cast<QWidget*>(maximum_), static_cast<QWidget*>(minimum_),
                       static_cast<QWidget*>(maximumLabel_), static_cast<QWidget*>(minimumLabel_)})
        w->setVisible(manual);
}

// Refreshes every widget from the form, ending with showMode so visibility matches the mode just
// set.
void FieldParametersDialog::showAll() {
    raster_->setEditText(q(form_.rasterText()));
    mode_->setCurrentIndex(form_.manual() ? 1 : 0);
    maximum_->setText(q(form_.maximumText()));
    minimum_->setText(q(form_.minimumText()));
    showMode();
}

}  // namespace qor::em
