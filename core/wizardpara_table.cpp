// PLACEHOLDER until the parameter table lands: replaced whole by the stored-data work.
#include "core/wizardpara.h"
#include <QSqlQuery>
void WizardPara::LoadDatafromFile(QSqlQuery&, QSqlQuery&) {}
void WizardPara::SaveDatatoFile(QSqlQuery&) {}
void WizardPara::SaveChkDBItem(QSqlQuery&, const char*) {}
