// The CreateApp contract with a real module: loaded through the kernel service, created with
// a launch record that is gone afterwards, released before the module is unloaded.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include <SparvoBase/AppInterface.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/KernelMPI.h"

using namespace Plovix::Tessel;

TEST(TitleModule, CreateAppCopiesItsLaunchRecord) {
  // The module lives in a title folder of the device.
  std::ifstream built(PX_TITLE_MODULE, std::ios::binary);
  std::stringstream bytes;
  bytes << built.rdbuf();
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/T/Title.so", bytes.str());
  CKernelMPI kernel;
  unsigned long handle = kernel.LoadModule("/PX/Bulk/ProgramFiles/T/Title.so");
  ASSERT_NE(0u, handle);
  auto create = reinterpret_cast<tCreateAppFcn>(kernel.RetrieveSymbolFromModule(handle, kCreateAppSymbol));
  ASSERT_NE(nullptr, create);
  boost::shared_ptr<CAppInterface> title;
  {
    auto record = std::make_unique<tSwfLaunchData>(tSwfLaunchData{"/PX/Bulk/ProgramFiles/T/main.swf", "a=1"});
    title = create(record.get());
  }
  ASSERT_TRUE(title);
  EXPECT_EQ("/PX/Bulk/ProgramFiles/T/main.swf|a=1", title->mAppPath);
  EXPECT_FALSE(title->mLoadedFromModule);  // only the manager sets it
  EXPECT_FALSE(create(nullptr));
  title.reset();  // released first, then the module goes
  EXPECT_EQ(kNoErr, kernel.UnloadModule(handle));
}
