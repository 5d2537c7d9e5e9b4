#pragma once
// The XML text of a task definition, in the layout of the Task Scheduler schema
// (namespace http://schemas.microsoft.com/windows/2004/02/mit/task), so that a
// definition can be exported, imported and kept in that form. Pure, any thread.
#include <QString>

#include "winsched/task_data.h"

// The definition as an XML text (UTF-8 declaration, two-blank indentation). Only
// the members that a trigger's kind has are written; the same content always gives
// the same text.
QString DefinitionToXml(const TDefinitionData& data);

// Reads an XML text into data (its parts are replaced in place, so that shared parts
// stay the same objects). False, with data unchanged and error set to a message, when
// the text is no well-formed task definition.
bool XmlToDefinition(const QString& xml, TDefinitionData& data, QString& error);
