#pragma once

// Where a view model's content stands; every view model that loads shows it
// through loadState().
enum class LoadState {
    Loading,
    Ready,
    NotFound, // what was asked for does not exist
    Failed,   // the view model keeps why
};
