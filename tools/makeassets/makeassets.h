// Writers of the installation folder's generated files. Each returns false
// and sets *error when a file cannot be written.
#pragma once

#include <QString>

bool WriteUiPictures(const QString& imagesDir, QString* error);
bool WriteSounds(const QString& stageDir, QString* error);
bool WriteDemoTemplates(const QString& dir, QString* error);
bool WriteHelpPages(const QString& sourceDir, const QString& stageDir, QString* error);

// Reads the written files back and checks what the program relies on.
bool CheckStage(const QString& stageDir, QString* error);
