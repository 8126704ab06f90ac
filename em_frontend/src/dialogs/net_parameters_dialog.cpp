/*
 * Builds a dialog that sets one net's voltage and frequency in the given parameter table, with the
 * net's name in the title. The form starts from the table's values when the net has an entry and
 * otherwise keeps its own initial values. The edits are validated when editing ends. Accept
 * validates once more, writes the form's values to the table and closes; Cancel leaves the table
 * untouched.
 */
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qor/em/dialogs.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/widgets/qt_services.h"

namespace qor::em {

using widgets::SetTag;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

NetParametersDialog::NetParametersDialog(frontend::NetParamTable& nets, int32_t net,
                                         QWidget* parent)
    : AnalyzerDialog(parent), nets_(nets), net_(net) {
    setObjectName("EMANPARA");
    SetTag(this, 4318);
    const std::string name = frontend::HostText(O_GetName(N_Net(net)));
    setWindowTitle(q(frontend::LocalText("Set Net: ", 4321) + name +
                     frontend::LocalText(" electrical parameters", 4322)));
    double v = 0, f = 0;
    // The form is overwritten only when the table has an entry for the net.
    if (nets_.get(net, v, f)) form_.voltage = v, form_.frequency = f;

    voltage_ = new QLineEdit(this);
    voltage_->setObjectName("Text_Voltage");
    frequency_ = new QLineEdit(this);
    frequency_->setObjectName("Text_Freq");
    for (QLineEdit* e : {voltage_, frequency_})
        connect(e, &QLineEdit::editingFinished, this, &NetParametersDialog::validate);
    auto* fields = new QFormLayout;
    fields->addRow(tr("Voltage (V)"), voltage_);
    fields->addRow(tr("Frequency (Hz)"), frequency_);

    QPushButton* byDefault = Button("But_Default", "Default", 99519);
    QPushButton* accept = Button("But_Accept", "Accept", 99177);
    QPushButton* cancel = Button("But_Cancel", "Cancel", 99388);
    for (QPushButton* b : {byDefault, accept, cancel}) b->setAutoDefault(false);
    // The default texts pass through validate like typed input, so the form holds their parsed
    // values.
    connect(byDefault, &QPushButton::clicked, this, [this] {
        voltage_->setText("5");
        frequency_->setText("10M");
        validate();
    });
    connect(accept, &QPushButton::clicked, this, [this] {
        // Validating first makes the form reflect the edits' current texts even if neither edit
        // has lost focus.
        validate();
        // A zero voltage or frequency removes the net's parameters.
        nets_.set(net_, form_.voltage, form_.frequency);
        QDialog::accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(byDefault);
    buttons->addStretch(1);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addLayout(buttons);
    // The edits start from the form's texts.
    voltage_->setText(q(form_.voltageText()));
    frequency_->setText(q(form_.frequencyText()));
}

void NetParametersDialog::validate() {
    // Emits refused() on bad input and then resets both edits to the form's texts in either case.
    if (!form_.Validate(voltage_->text().toStdString(), frequency_->text().toStdString()))
        emit refused();
    voltage_->setText(q(form_.voltageText()));
    frequency_->setText(q(form_.frequencyText()));
}

}  // namespace qor::em
