// Every kind of usage-log record: CTimeSync and the classes of namespace LogData::Sparvo.
#pragma once
#include <SparvoJSON/LogDataAnswer.h>
#include <SparvoJSON/LogDataGame.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogDataTimeSync.h>
#include <SparvoJSON/LogDataTitle.h>
