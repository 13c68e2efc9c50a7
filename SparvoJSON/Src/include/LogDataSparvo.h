// Every kind of usage-log record: CTimeSync and the classes of namespace LogData::Sparvo.
#pragma once
#include "LogDataAnswer.h"
#include "LogDataGame.h"
#include "LogDataSession.h"
#include "LogDataTimeSync.h"
#include "LogDataTitle.h"
