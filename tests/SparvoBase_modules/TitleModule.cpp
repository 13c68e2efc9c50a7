// A title module built only against the public title header: it copies its launch record
// inside CreateApp and keeps nothing of it.
#include <SparvoBase/AppInterface.h>

namespace {
class ProbeTitle : public CAppInterface {
 public:
  explicit ProbeTitle(const tSwfLaunchData& data) : mSwf(data.swfPath), mQuery(data.query) {}
  void Enter() override {}
  void Update() override {}
  void Exit() override {}
  Glib::ustring mSwf;
  Glib::ustring mQuery;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) boost::shared_ptr<CAppInterface> CreateApp(void* launchData) {
  if (launchData == nullptr) return boost::shared_ptr<CAppInterface>();
  boost::shared_ptr<ProbeTitle> title(new ProbeTitle(*static_cast<tSwfLaunchData*>(launchData)));
  title->mAppPath = title->mSwf + "|" + title->mQuery;  // shows the test what was copied
  return title;
}
