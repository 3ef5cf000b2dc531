# sources of the detail window are added to theme_app here
