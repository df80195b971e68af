// Resource numbers shared by vantorel.rc and the code that loads them. Read by the resource
// compiler too, so nothing but #defines belongs here.
#pragma once

// The program's icon: the exe's icon in Explorer and both window classes' icons.
#define IDI_VANTOREL 1
