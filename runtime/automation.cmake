# sources of the automation services are added here
