/*
 * Loads the view lazily; by default, a plain empty-framed view.
 */
#include "ViewController.h"

namespace plat {

const std::shared_ptr<View>& ViewController::GetView()
{
    if (!view_)
        loadView();
    return view_;
}

void ViewController::loadView()
{
    SetView(View::WithFrame({}));
}

} // namespace plat
