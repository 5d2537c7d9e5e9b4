/*
 * Takes the header's initial values; destruction ends the watch through DirWatch.
 */
#include "monitor/mon_task.h"

TMonTask::TMonTask() = default;

TMonTask::~TMonTask() = default;
