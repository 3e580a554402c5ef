/*
 * Gives the shared colouring state its storage and its launch values; resetAll puts the fields it
 * lists back to them. The state's own links to clips are weak, so they do not keep a screen alive.
 */
#include "canvas/PublicData.h"

Ref<pf::MovieClip> PublicData::main;
Ref<DrawUI> PublicData::drawUI;
Ref<PenBar> PublicData::penBar;
Ref<TipBar> PublicData::tipBar;
Ref<QianBi> PublicData::pen;
int PublicData::curDrawId = 0;
std::string PublicData::curPage;
std::shared_ptr<SlotRecord> PublicData::curRecordObj;
std::vector<FillRecord> PublicData::records;
std::vector<FillRecord> PublicData::nextRecords;
std::vector<PenStepPtr> PublicData::penRecords;
std::vector<PenStepPtr> PublicData::penNextRecords;
int PublicData::penId = 1;
int PublicData::curSize = 3;
const std::vector<int> PublicData::penSizeArr = {9, 6, 3};
std::vector<uint32_t> PublicData::selectColorArr;
std::vector<std::shared_ptr<SlotRecord>> PublicData::drawRecordArr;
int PublicData::scaleNum = 0;
int PublicData::zoomingNow = 0;
std::function<void()> PublicData::clickSound;
std::function<void(int)> PublicData::changeHand;

// The launch values are written a second time here, so a default changed above, such as curSize 3,
// has to change here too. Setting a Ref to null drops the link and leaves the clip to its owners.
void PublicData::resetAll() {
  main = nullptr;
  drawUI = nullptr;
  penBar = nullptr;
  tipBar = nullptr;
  pen = nullptr;
  curDrawId = 0;
  curPage.clear();
  curRecordObj.reset();
  records.clear();
  nextRecords.clear();
  penRecords.clear();
  penNextRecords.clear();
  penId = 1;
  curSize = 3;
  selectColorArr.clear();
  drawRecordArr.clear();
  scaleNum = 0;
}
